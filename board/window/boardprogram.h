#pragma once

#include "board/core/boardoptions.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class BoardFilter;
class BoardLive;
class BoardWindow;
class ReceptionView;
class QApplication;

// The board from its start to its end: one copy per user and desktop, the
// shared directory from --share or pelmoria.ini, then the window (or the
// reception screen) kept current.
// beside, when given, starts what runs beside the board once it is shown
// (the web page of --serve); an empty pointer ends the program.
using BoardBeside = std::function<std::shared_ptr<QObject>(BoardLive *live, const BoardOptions &options)>;
int RunPelmoriaBoard(QApplication &app, const BoardBeside &beside = {});

// The board on dir, shown; the missing or empty directory said once, in a
// box that does not stop the polling behind it and closes by itself when
// the directory, or its first file, appears.
class BoardProgram : public QObject {
    Q_OBJECT

public:
    BoardProgram(const QString &dir, const BoardOptions &options);
    ~BoardProgram() override;

    void Start();

    BoardLive *Live() const { return live_.get(); }
    BoardWindow *Window() const { return window_.get(); }
    ReceptionView *Reception() const { return reception_.get(); }

    void EnterReception();
    void LeaveReception();

private:
    void SayDirectoryState();
    void CloseSettledBox();
    void SayShareReplaced();

    std::unique_ptr<BoardLive> live_;
    std::unique_ptr<BoardWindow> window_;
    std::unique_ptr<BoardFilter> receptionRows_;
    std::unique_ptr<ReceptionView> reception_;
    bool startInReception_ = false;
    QString boxText_; // the box up now, if any
    bool boxWaitsForRows_ = false;
    bool toldReplaced_ = false;
    QRect windowPlace_; // the window's place before the reception screen
};

// The texts of the board's own boxes.
inline const QString BoardDirWarningTitle = QStringLiteral("Dir WARNING!");
inline const QString BoardRunningText = QStringLiteral("すでに行き先一覧は起動されています");
