#include "desktop/widgetsdesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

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
