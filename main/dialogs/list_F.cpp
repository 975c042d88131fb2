/*
 * Lets the user pick a directory and puts its path into the text box of the Where_coler window.
 * ShowWindow keeps one picker at a time and calls Load before showing it, which reads the starting
 * path from that same box. From then on a drive change resets the directory list, and HandOver
 * writes the chosen path back, while CANCEL closes without writing.
 */
#include "main/dialogs/list_F.h"

#include "common/paths.h"
#include "main/dialogs/Where_coler.h"
#include "controls/onewindow.h"
#include "controls/controls.h"
#include "desktop/center.h"
#include "controls/directorylist.h"
#include "controls/drivelist.h"
#include "desktop/fonts.h"
#include "desktop/twips.h"

#include <QDir>
#include <QLineEdit>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

list_F *list_F::Open()
{
    return OneWindow<list_F>();
}

list_F *list_F::ShowWindow()
{
    QPointer<list_F> &window = OneWindow<list_F>();
    if (window) {
        BringToFront(window);
        return window;
    }
    window = new list_F;
    window->Load();
    window->show();
    return window;
}

QString list_F::StartDirectory(const QString &boxText)
{
    if (DirExists(boxText) == 1)
        return boxText;
    return QDir::toNativeSeparators(QDir::currentPath());
}

list_F::list_F()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("list_F"));
    setWindowTitle(QStringLiteral("行先表示共有ディレクトリー指定"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // Of one size, as the window manager then offers no maximising either.
    setFixedSize(TwipsToPixels(3840, Axis::X), TwipsToPixels(2985, Axis::Y));

    Dir1 = Place(new DirectoryList(this), "Dir1", 120, 120, 2535, 2340);
    Drive1 = Place(new DriveList(this), "Drive1", 120, 2520, 2535, 300);
    CANCEL = Place(MakeButton(this, QStringLiteral("キャンセル")), "CANCEL", 2760, 1680, 975, 495);
    CANCEL->setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 8.25));
    OK = Place(MakeButton(this, QStringLiteral("OK")), "OK", 2760, 2280, 975, 495);

    // Qt's default order is that of creation, which would put CANCEL before OK. The calls form a
    // chain, each one continuing from the widget the last one placed.
    setTabOrder(Dir1, Drive1);
    setTabOrder(Drive1, OK);
    setTabOrder(OK, CANCEL);

    // The link runs one way: a newly chosen drive moves the directory list, but walking through
    // directories does not touch the drive list.
    connect(Drive1, &DriveList::driveChanged, this, [this] { Dir1->SetPath(Drive1->driveDirectory()); });
    connect(OK, &QPushButton::clicked, this, &list_F::HandOver);
    connect(CANCEL, &QPushButton::clicked, this, &QWidget::close);
}

void list_F::Load()
{
    CenterOnScreen(this);
    const Where_coler *settings = Where_coler::Open();
    // With no settings window open there is no box to read, so an empty text goes into the choice
    // of the start.
    const QString start = StartDirectory(settings ? settings->P_ikisakitxt->text() : QString());
    Dir1->SetPath(start);
    // The drive list follows the start directory, the directory list stays.
    Drive1->setDriveFromPath(start);
    Dir1->setFocus();
}

void list_F::HandOver()
{
    const QString path = Dir1->Path();
    // ShowWindow rather than Open, since the settings window may have been closed while the picker
    // stayed up. The path is set there only as text.
    if (Where_coler *settings = Where_coler::ShowWindow())
        settings->P_ikisakitxt->setText(path);
    close();
}

void list_F::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Gone from now on, though Qt deletes it only later: a showing meanwhile
    // makes a new one.
    if (event->isAccepted())
        ForgetOneWindow(this);
}
