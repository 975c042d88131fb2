#include "desktop/widgetsdesktop.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The frame's top-left corner that puts the whole frame inside the screen's
// free area, as near to where it is as can be.
QPoint InsideScreen(const QRect &frame, const QRect &area)
{
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

// Keeps a box with its title bar on the screen: a box moved past an edge
// (a script laying windows out, a second start beside a full screen) has
// only its OK button, and none may be out of reach.
class KeepOnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Show) {
            auto *box = static_cast<QWidget *>(watched);
            if (QScreen *screen = box->screen()) {
                const QRect frame = box->frameGeometry();
                const QPoint inside = InsideScreen(frame, screen->availableGeometry());
                if (inside != frame.topLeft())
                    box->move(inside);
            }
        }
        return false;
    }
};

// Where a box first shows: centred over its owner, else on the screen, and
// inside the screen. Given as the frame's place, so that the window
// manager's title bar counts as well.
void PlaceBox(QWidget *box, QWidget *owner)
{
    box->adjustSize();
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : area.center();
    QRect frame(QPoint(), box->size());
    frame.moveCenter(centre);
    box->move(InsideScreen(frame, area));
}

} // namespace

void WidgetsDesktop::ShowMessage(const QString &prompt, const QString &title)
{
    // Owned by the active window, so that a box raised while a window is
    // kept above all others still shows in front of it.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    ShowBox(prompt, title, owner, false);
}

void WidgetsDesktop::ShowMessageOnTop(const QString &prompt, const QString &title)
{
    ShowBox(prompt, title, nullptr, true);
}

void WidgetsDesktop::ShowBox(const QString &prompt, const QString &title, QWidget *owner, bool onTop)
{
    // On the heap: the owner may be destroyed while the box waits, and
    // takes its children with it.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok, owner);
    box->setObjectName(MessageBoxName);
    box->setTextFormat(Qt::PlainText);
    PlaceBox(box, owner);
    box->installEventFilter(new KeepOnScreen(box));
    if (onTop) {
        // A window kept above others (the away display with a password)
        // would cover a box of the normal layer, focused or not.
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        QTimer::singleShot(0, box, [box] {
            box->raise();
            box->activateWindow();
        });
    }
    box->exec();
    delete box;
}

void WidgetsDesktop::EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

void WidgetsDesktop::AfterLoad()
{
    if (afterLoad_)
        afterLoad_();
}

void WidgetsDesktop::MissingDirectory()
{
    if (missingDirectory_)
        missingDirectory_();
}
