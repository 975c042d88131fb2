#include "viewer/pelmoria_view.h"

#include "common/desktop.h"
#include "common/paths.h"
#include "controls/controls.h"
#include "controls/directorylist.h"
#include "controls/filelist.h"
#include "desktop/fonts.h"
#include "desktop/twips.h"
#include "os/cp932.h"
#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/namescan.h"
#include "os/sharedir.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <memory>

const QString CutNotice = QStringLiteral("――― 1MB を超えるファイルです。先頭の 1MB だけを表示しています ―――");

namespace {

const QColor LightYellow(255, 255, 192);

void SetBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The longest run of whole characters within the first limit bytes. Only a
// walk from the start tells lead bytes from trail bytes.
qsizetype WholeCharacters(const QByteArray &bytes, qsizetype limit)
{
    qsizetype at = 0;
    while (at < limit) {
        const qsizetype step = IsLeadByte(static_cast<unsigned char>(bytes[at])) ? 2 : 1;
        if (at + step > limit)
            break;
        at += step;
    }
    return at;
}

} // namespace

QString SelectedFilePath(const QString &dir, const QString &name)
{
    return WithTrailingSeparator(dir) + name;
}

ShownText ReadShownText(const QByteArray &nativePath)
{
    ShownText shown;
    ReadResult result = ReadRegularFile(nativePath, ShownBytesLimit);
    shown.outcome = result.outcome;
    if (result.outcome != ReadOutcome::Ok)
        return shown;
    shown.read = true;
    shown.stamp = result.stamp;
    QByteArray &bytes = result.bytes;
    if (result.truncated) {
        shown.cut = true;
        bytes.truncate(WholeCharacters(bytes, ShownBytesLimit));
    }
    shown.text = DecodeCp932(bytes);
    return shown;
}

QString PaneText(const ShownText &shown)
{
    const QString &source = shown.text;
    QString text;
    text.reserve(source.size() + source.size() / LongestPaneLine + CutNotice.size() + 2);
    qsizetype run = 0;
    for (const QChar c : source) {
        if (c == u'\n' || c == u'\r') {
            run = 0;
        } else {
            if (run >= LongestPaneLine && !c.isLowSurrogate()) {
                text += u'\n';
                run = 0;
            }
            ++run;
        }
        text += c;
    }
    if (shown.cut) {
        if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
            text += u'\n';
        text += CutNotice;
    }
    return text;
}

QString MissingDirectoryPrompt(const QString &dir)
{
    // An empty path would leave the prompt without its subject.
    if (dir.isEmpty())
        return QStringLiteral("共有ディレクトリがありません。");
    return dir + QStringLiteral("がありません。");
}

QString UnreadableFilePrompt(const QString &path, ReadOutcome outcome)
{
    if (outcome == ReadOutcome::Missing)
        return path + QStringLiteral("がありません。");
    return path + QStringLiteral("を読めません。");
}

Pelmoria_view::Pelmoria_view(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pelmoria_view"));
    setWindowTitle(QStringLiteral("Pelmoria View"));
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    Pelmoriaviewdir = Place(new DirectoryList(this), "Pelmoriaviewdir", 120, 120, 2535, 1290);
    Pelmoriaviewfiles = Place(new FileList(this), "Pelmoriaviewfiles", 120, 1440, 2535, 2055);
    Label2 = Place(new QLabel(QStringLiteral("Pattern (interval marking ; )"), this), "Label2", 120, 3720, 2535, 255);
    Pattern_text = Place(new QLineEdit(QStringLiteral("*.txt"), this), "Pattern_text", 120, 3945, 2535, 270);
    Viewikisaki = Place(new QPlainTextEdit(this), "Viewikisaki", 2760, 120, 4095, 3495);
    Label1 = Place(new QLabel(QStringLiteral("FontSize"), this), "Label1", 2760, 3720, 735, 255);
    fontbar = Place(new QScrollBar(Qt::Horizontal, this), "fontbar", 2760, 3960, 4095, 255);

    SetBackground(Pelmoriaviewdir, LightYellow);
    SetBackground(Pelmoriaviewfiles, LightYellow);
    Pelmoriaviewfiles->setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 14.25));
    Pelmoriaviewfiles->SetPattern(QStringLiteral("*.txt"));
    for (QLabel *label : {Label2, Label1})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Plain text only: markup in a status file shows as the characters it is.
    Viewikisaki->setReadOnly(true);
    Viewikisaki->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Viewikisaki->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Viewikisaki->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Viewikisaki->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Viewikisaki->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    Viewikisaki->setTabStopDistance(TwipsToPixels(720, Axis::X));
    Viewikisaki->setFont(MakeFont(QStringLiteral("ＭＳ ゴシック"), 9));

    fontbar->setRange(1, 62);
    fontbar->setSingleStep(1);
    fontbar->setPageStep(5);
    fontbar->setValue(1);
    // A change when the thumb is let go, scroll events while it is dragged,
    // as the desktop's scroll bar has them; both size the pane.
    fontbar->setTracking(false);

    for (QWidget *w : {static_cast<QWidget *>(Pelmoriaviewdir), static_cast<QWidget *>(Pelmoriaviewfiles),
                       static_cast<QWidget *>(Viewikisaki), static_cast<QWidget *>(fontbar),
                       static_cast<QWidget *>(Pattern_text)})
        w->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(Pelmoriaviewdir, Pelmoriaviewfiles);
    setTabOrder(Pelmoriaviewfiles, Viewikisaki);
    setTabOrder(Viewikisaki, fontbar);
    setTabOrder(fontbar, Pattern_text);
    Pelmoriaviewdir->setFocus();

    // The client area; the frame the desktop adds goes round it.
    resize(TwipsToPixels(6975, Axis::X), TwipsToPixels(4410, Axis::Y));
    move(TwipsToPixels(1380, Axis::X), TwipsToPixels(1980, Axis::Y));

    Pattern_text->installEventFilter(this);
    connect(fontbar, &QScrollBar::valueChanged, this, &Pelmoria_view::SetPaneSize);
    connect(fontbar, &QScrollBar::sliderMoved, this, &Pelmoria_view::SetPaneSize);
    // The directory list has just read the directory: its files go to the
    // file list from that one reading.
    connect(Pelmoriaviewdir, &DirectoryList::directoryChanged, this, [this](const QString &path) {
        Pelmoriaviewfiles->SetPath(path, Pelmoriaviewdir->Files());
    });
    connect(Pelmoriaviewfiles, &FileList::fileClicked, this, &Pelmoria_view::ShowSelectedFile);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(PollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &Pelmoria_view::PollAside);
    lookContext_ = new QObject;
    lookContext_->moveToThread(&lookThread_);
    lookThread_.setObjectName(QStringLiteral("viewer poll"));
    lookThread_.start();
}

Pelmoria_view::~Pelmoria_view()
{
    // A look under way ends first; what it posted here goes with the window.
    lookThread_.quit();
    lookThread_.wait();
    delete lookContext_;
}

void Pelmoria_view::Load()
{
    fontbar->setValue(12);
    pollTimer->start();
}

bool Pelmoria_view::OpenDirectory(const QString &dir)
{
    if (Pelmoriaviewdir->SetPath(dir)) {
        // The directory opened now is the share from here on.
        share_ = Pelmoriaviewdir->Path();
        PinShare(share_);
        return true;
    }
    Pelmoriaviewdir->SetPath(ProgramDir);
    return false;
}

void Pelmoria_view::ShowSelectedFile()
{
    const QByteArray native = Pelmoriaviewfiles->NativeFileName();
    if (native.isEmpty())
        return;
    const QString dir = Pelmoriaviewfiles->Path();
    const QByteArray path = NativePath(WithTrailingSeparator(dir)) + native;
    const ShownText shown = ReadShownText(path);
    if (!shown.read) {
        TheDesktop().ShowMessage(
            UnreadableFilePrompt(SelectedFilePath(dir, Pelmoriaviewfiles->FileName()), shown.outcome),
            FileErrorTitle);
        return;
    }
    shownPath_ = path;
    shownStamp_ = shown.stamp;
    shownText_ = PaneText(shown);
    Viewikisaki->setPlainText(shownText_);
}

ViewerLook LookAtShare(const ViewerAsk &ask)
{
    ViewerLook look;
    // Only when the lists show the share: another directory is the user's.
    if (!ask.share.isEmpty() && SameShareName(ask.listed, ask.share)) {
        look.pinLooked = true;
        look.replaced = PinShare(ask.share) == ShareReplaced;
        if (look.replaced)
            return look;
    }
    if (!ask.listed.isEmpty())
        look.listed = ScanNames(ask.listed, &look.names, nullptr);
    if (ask.shownPath.isEmpty())
        return look;
    FileStamp stamp;
    look.stamp = StampOf(ask.shownPath, &stamp);
    if (look.stamp != StampOutcome::Ok || stamp == ask.shownStamp)
        return look;
    look.reread = true;
    const ShownText shown = ReadShownText(ask.shownPath);
    look.read = shown.read;
    if (shown.read) {
        look.readStamp = shown.stamp;
        look.paneText = PaneText(shown);
    }
    return look;
}

ViewerAsk Pelmoria_view::Ask() const
{
    return {share_, Pelmoriaviewfiles->Path(), shownPath_, shownStamp_};
}

bool Pelmoria_view::ShareIsTheFirst(const ViewerLook &look)
{
    if (!look.pinLooked)
        return true;
    if (!look.replaced) {
        toldReplaced_ = false;
        return true;
    }
    // The lists and the pane keep what the share held.
    if (!toldReplaced_) {
        toldReplaced_ = true;
        TheDesktop().ShowMessage(ShareReplacedText, DirWarningTitle);
    }
    return false;
}

void Pelmoria_view::Poll()
{
    const ViewerAsk ask = Ask();
    ApplyLook(ask, LookAtShare(ask));
}

void Pelmoria_view::PollAside()
{
    if (looking_)
        return;
    looking_ = true;
    QMetaObject::invokeMethod(
        lookContext_,
        [this, ask = Ask()] {
            auto look = std::make_shared<ViewerLook>(LookAtShare(ask));
            QMetaObject::invokeMethod(
                this,
                [this, ask, look] {
                    looking_ = false;
                    ApplyLook(ask, std::move(*look));
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Pelmoria_view::ApplyLook(const ViewerAsk &ask, ViewerLook look)
{
    if (!ShareIsTheFirst(look))
        return;
    // What the user opened or picked meanwhile was read then, and is newer.
    if (look.listed && ask.listed == Pelmoriaviewfiles->Path())
        Pelmoriaviewfiles->Follow(std::move(look.names));
    if (shownPath_.isEmpty() || ask.shownPath != shownPath_ || !(ask.shownStamp == shownStamp_))
        return;
    switch (look.stamp) {
    case StampOutcome::Failed:
        return;  // looked at again at the next poll
    case StampOutcome::Missing:
    case StampOutcome::Other:
        // No status file there any more: nothing shown rather than a status
        // that no longer stands.
        shownPath_.clear();
        shownText_.clear();
        Viewikisaki->clear();
        return;
    case StampOutcome::Ok:
        break;
    }
    // A read that fails keeps the last text, and is tried again next time.
    if (!look.reread || !look.read)
        return;
    shownStamp_ = look.readStamp;
    // Rewritten with the same text (an at-seat line written again at a
    // start): the pane, its scroll position and selection stay as they are.
    if (look.paneText == shownText_)
        return;
    shownText_ = std::move(look.paneText);
    Viewikisaki->setPlainText(shownText_);
}

bool Pelmoria_view::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Pattern_text && event->type() == QEvent::FocusOut) {
        // Leaving for another program, or for a menu, is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Pelmoriaviewfiles->SetPattern(Pattern_text->text());
    }
    return QWidget::eventFilter(watched, event);
}

void Pelmoria_view::SetPaneSize(int points)
{
    QFont font = Viewikisaki->font();
    font.setPointSize(points);
    Viewikisaki->setFont(font);
}
