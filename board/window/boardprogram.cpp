#include "board/window/boardprogram.h"

#include "board/core/boardfilter.h"
#include "board/core/boardlive.h"
#include "board/core/boardshare.h"
#include "board/window/boardwindow.h"
#include "board/window/receptionview.h"
#include "common/desktop.h"
#include "desktop/fonts.h"
#include "desktop/singleinstance.h"
#include "desktop/widgetsdesktop.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <cstdio>

BoardProgram::BoardProgram(const QString &dir, const BoardOptions &options)
    : live_(std::make_unique<BoardLive>(dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath()),
                                        options.intervalMs)),
      window_(std::make_unique<BoardWindow>(live_.get())), startInReception_(options.reception)
{
    connect(window_.get(), &BoardWindow::receptionRequested, this, &BoardProgram::EnterReception);
    connect(live_.get(), &BoardLive::polled, this, &BoardProgram::CloseSettledBox);
    connect(live_.get(), &BoardLive::polled, this, &BoardProgram::SayShareReplaced);
}

BoardProgram::~BoardProgram() = default;

void BoardProgram::Start()
{
    // The window at once, saying it reads; the rows come as they are read.
    live_->PollNow();
    if (startInReception_)
        EnterReception();
    else
        window_->show();
    // What the first poll found, said from the event loop, so that the
    // others told of the poll are told before the box waits for its click.
    connect(
        live_.get(), &BoardLive::polled, this,
        [this] { QTimer::singleShot(0, this, &BoardProgram::SayDirectoryState); }, Qt::SingleShotConnection);
}

void BoardProgram::SayDirectoryState()
{
    if (!live_->DirectoryReadable()) {
        boxText_ = MissingShareText(live_->Directory());
        boxWaitsForRows_ = false;
    } else if (live_->Model()->rowCount() == 0) {
        boxText_ = EmptyShareText(live_->Directory());
        boxWaitsForRows_ = true;
    } else {
        return;
    }
    TheDesktop().ShowMessage(boxText_, BoardDirWarningTitle);
    boxText_.clear();
}

// A box still saying that the share is missing, once it is there, would
// only have to be clicked away.
void BoardProgram::CloseSettledBox()
{
    if (boxText_.isEmpty() || !live_->DirectoryReadable())
        return;
    if (boxWaitsForRows_ && live_->Model()->rowCount() == 0)
        return;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(top);
        if (box && box->isVisible() && box->windowTitle() == BoardDirWarningTitle && box->text() == boxText_)
            box->done(QMessageBox::Ok);
    }
}

// Once a replacement, however many polls find it; again only after the
// share was there once more.
void BoardProgram::SayShareReplaced()
{
    const QString notice = live_->Notice();
    if (notice.isEmpty()) {
        toldReplaced_ = false;
        return;
    }
    if (toldReplaced_)
        return;
    toldReplaced_ = true;
    TheDesktop().ShowMessage(notice, BoardDirWarningTitle);
}

void BoardProgram::EnterReception()
{
    if (!reception_) {
        receptionRows_ = std::make_unique<BoardFilter>();
        receptionRows_->setSourceModel(live_->Model());
        receptionRows_->sort(BoardModel::NameColumn);
        reception_ = std::make_unique<ReceptionView>(live_.get(), receptionRows_.get());
        connect(reception_.get(), &ReceptionView::left, this, &BoardProgram::LeaveReception);
    }
    if (window_->isVisible())
        windowPlace_ = window_->geometry();
    window_->hide();
    // Without a window manager nobody else sizes it to the screen.
    if (QScreen *screen = window_->screen())
        reception_->setGeometry(screen->geometry());
    reception_->showFullScreen();
    reception_->activateWindow();
    reception_->setFocus();
}

void BoardProgram::LeaveReception()
{
    if (reception_)
        reception_->hide();
    // Shown again, the window would go where the window manager puts a new
    // one: a place the program sets itself is kept (USPosition).
    if (QWindow *handle = window_->windowHandle(); handle && windowPlace_.isValid())
        handle->setGeometry(windowPlace_);
    window_->show();
    window_->activateWindow();
    window_->Table()->setFocus();
}

int RunPelmoriaBoard(QApplication &app, const BoardBeside &beside)
{
    InstallFontSubstitutions();
    static WidgetsDesktop desktop;
    BindDesktop(&desktop);

    const BoardOptions options = ParseBoardOptions(app.arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", options.error.toLocal8Bit().constData(), BoardUsage.toLocal8Bit().constData());
        return 2;
    }
    if (!AcquireSingleInstance(QStringLiteral("pelmoriaboard"))) {
        desktop.ShowMessage(BoardRunningText, BoardTitle);
        desktop.EndProgram();
    }
    QString dir;
    if (!BoardShare(options, &dir))
        return 0;
    BoardProgram board(dir, options);
    board.Start();
    std::shared_ptr<QObject> besides;
    if (beside && !(besides = beside(board.Live(), options)))
        return 1;
    return app.exec();
}
