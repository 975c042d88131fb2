// The live viewer on a real SMB share: another PC's writes land on the
// server, the viewer reads through an SMB client, and nothing tells it of a
// change but its own polls.
#include "os/cp932.h"
#include "controls/filelist.h"
#include "desktop/fonts.h"
#include "support/fixture.h"
#include "support/smbshare.h"
#include "viewer/pelmoria_view.h"
#include "viewer/startup.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

// The longest a change may take to show: one poll, and the second for
// which an SMB client may keep what it last saw of a file.
constexpr int ShowsWithinMs = PollIntervalMs + 1000;

} // namespace

class ViewerSmbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsAnotherPc();
    void linkOnTheServerShowsNothing();

private:
    // Writes as the main program on another PC does: a new file renamed
    // over the old one, on the server's side.
    void Post(const QString &name, const QString &text);
    Pelmoria_view &Open();

    std::unique_ptr<SmbShare> share_;
    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<Pelmoria_view> view_;
};

void ViewerSmbTest::initTestCase()
{
    share_ = std::make_unique<SmbShare>();
    if (!share_->Why().isEmpty())
        QSKIP(qPrintable(share_->Why()));
    InstallFontSubstitutions();
}

void ViewerSmbTest::cleanupTestCase()
{
    view_.reset();
    fx_.reset();
    share_.reset();
}

void ViewerSmbTest::Post(const QString &name, const QString &text)
{
    const QString temporary = share_->Server() + QStringLiteral("/.post.tmp");
    QVERIFY(WriteBytes(temporary, EncodeCp932(text)));
    QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(share_->Server() + u'/' + name).constData()) == 0);
}

Pelmoria_view &ViewerSmbTest::Open()
{
    view_.reset();
    fx_.reset();  // before the next one binds its desktop
    fx_ = std::make_unique<BoardFixture>();
    const QString ini = QStringLiteral("\"ikisaki_dir\",\"%1\"\r\n").arg(share_->Mounted());
    if (!WriteBytes(fx_->Path(QStringLiteral("pelmoria.ini")), EncodeCp932(ini)))
        qFatal("no settings file");
    view_ = OpenViewer();
    if (!view_)
        qFatal("the viewer did not open");
    view_->show();
    return *view_;
}

void ViewerSmbTest::followsAnotherPc()
{
    Post(QStringLiteral("山田.txt"), QStringLiteral("山田  は下記にいます\r\n行先: 会議室\r\n"));
    Post(QStringLiteral("鈴木.txt"), QStringLiteral("鈴木  は自席にいます\r\n"));
    Pelmoria_view &view = Open();
    QVERIFY(view.pollTimer->isActive());
    QCOMPARE(view.Pelmoriaviewfiles->Names(), (QStringList{"山田.txt", "鈴木.txt"}));
    FileList *files = view.Pelmoriaviewfiles;
    files->setCurrentRow(0);
    QCOMPARE(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は下記にいます\n行先: 会議室\n"));

    // 山田 comes back, 佐藤 starts, 鈴木 moves away: on their own PCs.
    QElapsedTimer since;
    since.start();
    Post(QStringLiteral("山田.txt"), QStringLiteral("山田  は自席にいます\r\n"));
    Post(QStringLiteral("佐藤.txt"), QStringLiteral("佐藤  は自席にいます\r\n"));
    QVERIFY(QFile::remove(share_->Server() + QStringLiteral("/鈴木.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(view.Viewikisaki->toPlainText(), QStringLiteral("山田  は自席にいます\n"), ShowsWithinMs);
    const qint64 shown = since.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(files->Names(), (QStringList{"佐藤.txt", "山田.txt"}), ShowsWithinMs);
    const qint64 listed = since.elapsed();
    std::printf("on the SMB share: the new text shown after %lld ms, the list after %lld ms (at most %d)\n",
                shown, listed, ShowsWithinMs);
    QCOMPARE(files->FileName(), QStringLiteral("山田.txt"));
    QVERIFY(fx_->desktop.messages.isEmpty());

    // Gone on the server: the pane does not go on showing it.
    QVERIFY(QFile::remove(share_->Server() + QStringLiteral("/山田.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(view.Viewikisaki->toPlainText(), QString(), ShowsWithinMs);
    QVERIFY(fx_->desktop.messages.isEmpty());
}

// A link on the file server, made by someone with a login there, shows
// nothing of what it points at.
void ViewerSmbTest::linkOnTheServerShowsNothing()
{
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), share_->Server() + QStringLiteral("/boss.txt")));
    Post(QStringLiteral("高橋.txt"), QStringLiteral("高橋  は自席にいます\r\n"));
    Pelmoria_view &view = Open();
    QVERIFY(!view.Pelmoriaviewfiles->Names().contains(QStringLiteral("boss.txt")));
    QVERIFY(view.Pelmoriaviewfiles->Names().contains(QStringLiteral("高橋.txt")));
}

QTEST_MAIN(ViewerSmbTest)
#include "tst_viewer_smb.moc"
