#pragma once

#include "os/filestamp.h"
#include "os/saferead.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>
#include <QWidget>

class DirectoryList;
class FileList;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QTimer;

struct ViewerAsk;
struct ViewerLook;

// The viewer's window: the shared directory's status files, and the one the
// user picks as plain text at a size they choose.
class Pelmoria_view : public QWidget {
    Q_OBJECT
public:
    explicit Pelmoria_view(QWidget *parent = nullptr);
    ~Pelmoria_view() override;

    // The load handling: the size bar to 12, which sizes the pane.
    void Load();

    // Opens the directory list, and with it the file list, at dir. When dir
    // names no directory they open at ProgramDir instead and false comes
    // back; the caller tells the user.
    bool OpenDirectory(const QString &dir);

    // Loads the file selected in the file list into the pane. When it cannot
    // be read the user is told and the pane keeps what it showed.
    void ShowSelectedFile();

    // What a poll does: the file list follows the directory, and the file
    // shown is read again when its stamp changed; the pane is left alone
    // when its text did not. A file gone (or no longer a regular file)
    // leaves the pane empty; one that cannot be read just now keeps its
    // text until a later poll reads it. Nothing of this asks the user
    // anything.
    void Poll();
    // The same with the looks at the share on a thread of their own (the
    // timer's way: on a share each look is a round trip), what they found
    // applied here in one step. A poll still under way makes this one none.
    void PollAside();

    DirectoryList *Pelmoriaviewdir;
    FileList *Pelmoriaviewfiles;
    QLabel *Label2;
    QLineEdit *Pattern_text;
    QPlainTextEdit *Viewikisaki;
    QLabel *Label1;
    QScrollBar *fontbar;
    // Runs PollAside every PollIntervalMs from the window's load on.
    QTimer *pollTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetPaneSize(int points);
    // Whether the share, when the lists show it, is still the directory it
    // was at the opening; told once when not.
    bool ShareIsTheFirst(const ViewerLook &look);
    ViewerAsk Ask() const;
    void ApplyLook(const ViewerAsk &ask, ViewerLook look);

    QString share_; // the shared directory as the lists spell it
    bool toldReplaced_ = false;

    QByteArray shownPath_;  // the file in the pane; empty when none is
    FileStamp shownStamp_;
    QString shownText_;     // what the pane was given for it

    QThread lookThread_;
    QObject *lookContext_;  // on lookThread_: where the looks run
    bool looking_ = false;
};

// How often the viewer looks at the directory and the file it shows: a
// share tells no one of another client's change, so the viewer asks.
inline constexpr int PollIntervalMs = 2000;

// The file name joined to the directory the file list shows, with one
// separator between them, also when the directory is a root.
QString SelectedFilePath(const QString &dir, const QString &name);

// What the pane shows of a file: at most its first megabyte, so that a huge
// or binary file cannot stall the viewer.
inline constexpr qint64 ShownBytesLimit = 1024 * 1024;

struct ShownText {
    bool read = false;  // false: the file could not be read
    QString text;       // decoded from code page 932
    bool cut = false;   // the file goes on beyond ShownBytesLimit
    ReadOutcome outcome = ReadOutcome::Missing;
    FileStamp stamp;    // of the file as it was read
};

// Reads the file at nativePath (the bytes of its name, as the file list
// keeps them) as the pane shows it: a regular file only, never waiting and
// never following a link out of the share. A two-byte character that the
// limit would split is left out whole.
ShownText ReadShownText(const QByteArray &nativePath);

// What a poll asks of the share, taken from the window.
struct ViewerAsk {
    QString share;          // the share as opened; empty when none is
    QString listed;         // the directory the file list shows
    QByteArray shownPath;   // the file in the pane; empty when none is
    FileStamp shownStamp;
};

// What a poll found: system calls only, no widget, so it may run on any
// thread.
struct ViewerLook {
    bool pinLooked = false; // the share was looked at...
    bool replaced = false;  // ...and is another place now: nothing else read
    bool listed = false;    // the listed directory was read
    QList<QByteArray> names;
    StampOutcome stamp = StampOutcome::Failed; // of the shown file
    bool reread = false;    // its stamp changed and it was read again
    bool read = false;      // that read worked
    FileStamp readStamp;
    QString paneText;       // PaneText of what was read
};
ViewerLook LookAtShare(const ViewerAsk &ask);

// The line the pane adds after a file it shows cut.
extern const QString CutNotice;

// The longest line the pane lays out as one: beyond it the layout takes
// seconds a line (its cost grows with the square of the line's length), so
// a longer line is shown in pieces of this many characters, one under the
// other, which reads as the wrapping would.
inline constexpr qsizetype LongestPaneLine = 2048;

// The pane's text for what was read of a file: long lines in pieces, and
// the notice when the file was cut.
QString PaneText(const ShownText &shown);

// The title of the message when the shared directory is missing.
inline const QString DirWarningTitle = QStringLiteral("Dir WARNING!");

// The prompt of that message for ikisaki_dir.
QString MissingDirectoryPrompt(const QString &dir);

// The prompt when the file at path cannot be shown: gone, or there but no
// regular file or not readable.
QString UnreadableFilePrompt(const QString &path, ReadOutcome outcome);
