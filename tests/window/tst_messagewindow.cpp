#include "common/messages.h"
#include "common/settings.h"
#include "desktop/fonts.h"
#include "main/away/pelmoriablack.h"
#include "main/window/messagekeeper.h"
#include "main/window/messagerules.h"
#include "main/window/messagewindow.h"
#include "main/window/pelmoria_fast.h"
#include "support/fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

Message Memo(const QString &to, const QDateTime &when, const QString &from, const QString &text = QString())
{
    Message m;
    m.to = to;
    m.when = when;
    m.from = from;
    m.subjects = {QStringLiteral("電話がありました")};
    m.phone = QStringLiteral("03-1234-5678");
    m.text = text;
    m.taker = QStringLiteral("受付");
    return m;
}

QDateTime At(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

QStringList RowTexts(QTreeWidget *list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// Clicks the button of the question before 削除 as soon as it is up,
// after meanwhile, when given.
void AnswerRemoveQuestion(const QString &button, bool *asked, const std::function<void()> &meanwhile = {})
{
    QTimer::singleShot(20, [button, asked, meanwhile] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box || !box->isVisible() || box->objectName() != QLatin1String("RemoveQuestion"))
                continue;
            *asked = true;
            if (meanwhile)
                meanwhile();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    b->click();
            return;
        }
        AnswerRemoveQuestion(button, asked, meanwhile);
    });
}

} // namespace

// The recipient's side of 伝言 over a fresh program directory and share:
// the real main window and store, the keeper as the program binds it, the
// clock pinned (the reading day 2026/12/20).
class MessageWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowAndMemo_data();
    void rowAndMemo();
    void newestFirst();
    void readMovesTheSelectedOnly();
    void readAllCloses();
    void remove_data();
    void remove();
    void lookWhileTheQuestionWaits();
    void failureSaid();
    void lookWhileOpenRefreshes();
    void nothingWhileAway();
    void pollTimer();
    void closedComesBackForANewOne();
    void anotherPersonUntouched();
    void folderMadeAtStart_data();
    void folderMadeAtStart();
    void oldReadRemovedAtStart();

private:
    QString Share() const { return QDir::toNativeSeparators(fx_->Path(QStringLiteral("share"))); }
    QString Folder(const QString &name = QStringLiteral("私")) const
    {
        return fx_->Path(QStringLiteral("share/.伝言/") + name);
    }
    void Leave(const Message &message);
    void Start();
    MessageWindow *Shown();

    std::unique_ptr<BoardFixture> fx_;
    std::unique_ptr<pelmoria_fast> window_;
    std::unique_ptr<MessageKeeper> keeper_;
};

void MessageWindowTest::init()
{
    fx_ = std::make_unique<BoardFixture>();
    QVERIFY(QDir().mkpath(Share()));
    SetClock([] { return QDateTime(QDate(2026, 12, 20), QTime(4, 25, 50)); });
    Settings = ExampleSettings(Share());
    QVERIFY(SaveSettings());
    Settings = SettingsRecord{};
    window_ = std::make_unique<pelmoria_fast>();
    keeper_ = std::make_unique<MessageKeeper>(window_.get());
}

void MessageWindowTest::cleanup()
{
    keeper_.reset();
    window_.reset();
    fx_.reset();
}

void MessageWindowTest::Leave(const Message &message)
{
    QString error;
    QVERIFY2(PrepareOwnMessageFolder(Share(), message.to, &error), qPrintable(error));
    QVERIFY2(LeaveMessage(Share(), message, &error), qPrintable(error));
}

void MessageWindowTest::Start()
{
    QVERIFY(window_->Load());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The look at start runs once the window is up.
    QCoreApplication::processEvents();
}

MessageWindow *MessageWindowTest::Shown()
{
    MessageWindow *list = keeper_->Window();
    return list && list->isVisible() ? list : nullptr;
}

void MessageWindowTest::rowAndMemo_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("memo");

    Message full = Memo(QStringLiteral("私"), At(19, 15, 4, 9), QStringLiteral("山田商事 山田様"),
                        QStringLiteral("見積書の件。\n明日までに、お願いします"));
    full.subjects = QStringList{QStringLiteral("電話がありました"), QStringLiteral("折り返しお電話ください")};
    QTest::newRow("every field") << full
                                 << QStringList{"2026/12/19 15:04", "山田商事 山田様",
                                                "電話がありました、折り返しお電話ください", "見積書の件。"}
                                 << QStringLiteral(
                                        "相手: 山田商事 山田様\n用件: 電話がありました、折り返しお電話ください\n"
                                        "電話番号: 03-1234-5678\n受付者: 受付\n日時: 2026/12/19 15:04:09\n\n"
                                        "見積書の件。\n明日までに、お願いします");

    Message empty = Memo(QStringLiteral("私"), At(1, 9, 0), QString());
    empty.subjects.clear();
    empty.phone.clear();
    QTest::newRow("optional fields empty")
        << empty << QStringList{"2026/12/01 09:00", "", "", ""}
        << QStringLiteral("相手: \n用件: \n電話番号: \n受付者: 受付\n日時: 2026/12/01 09:00:00\n");

    QTest::newRow("text after empty lines, quotes and commas")
        << Memo(QStringLiteral("私"), At(2, 9, 0), QStringLiteral("\"A\", B"),
                QStringLiteral("\n　\n  「至急」, 折り返し  \n次"))
        << QStringList{"2026/12/02 09:00", "\"A\", B", "電話がありました", "「至急」, 折り返し"}
        << QStringLiteral("相手: \"A\", B\n用件: 電話がありました\n電話番号: 03-1234-5678\n受付者: 受付\n"
                          "日時: 2026/12/02 09:00:00\n\n\n　\n  「至急」, 折り返し  \n次");
}

void MessageWindowTest::rowAndMemo()
{
    QFETCH(Message, message);
    QFETCH(QStringList, row);
    QFETCH(QString, memo);
    Leave(message);
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("伝言があります（1件）"));
    QCOMPARE(list->List->topLevelItemCount(), 1);
    QCOMPARE(RowTexts(list->List, 0), row);
    QCOMPARE(list->Memo->toPlainText(), memo);
    QVERIFY(list->Memo->isReadOnly());
    QCOMPARE(list->List->headerItem()->text(3), QStringLiteral("本文"));
}

void MessageWindowTest::newestFirst()
{
    // Left in another order than the list's; two in the same second.
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("中")));
    Leave(Memo(QStringLiteral("私"), At(20, 8, 30), QStringLiteral("新")));
    Leave(Memo(QStringLiteral("私"), At(18, 17, 45), QStringLiteral("古")));
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("中2")));
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("伝言があります（4件）"));
    QStringList times, froms;
    for (int row = 0; row < list->List->topLevelItemCount(); ++row) {
        times << list->List->topLevelItem(row)->text(0);
        froms << list->List->topLevelItem(row)->text(1);
    }
    QCOMPARE(times, QStringList({"2026/12/20 08:30", "2026/12/19 10:00", "2026/12/19 10:00", "2026/12/18 17:45"}));
    QCOMPARE(froms.first(), QStringLiteral("新"));
    QCOMPARE(froms.last(), QStringLiteral("古"));
    // The two of one second by their names, the later first.
    QVERIFY(list->Messages().at(1).fileName > list->Messages().at(2).fileName);
    // The newest is selected and shown; the window is the main window's.
    QCOMPARE(list->SelectedFiles(), QList<QByteArray>{list->Messages().first().fileName});
    QVERIFY(list->Memo->toPlainText().startsWith(QStringLiteral("相手: 新\n")));
    QCOMPARE(list->parentWidget(), window_.get());
    QCOMPARE(list->windowHandle()->transientParent(), window_->windowHandle());
}

void MessageWindowTest::readMovesTheSelectedOnly()
{
    for (int i = 0; i < 3; ++i)
        Leave(Memo(QStringLiteral("私"), At(19, 10 + i, 0), QString::number(i)));
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    const QList<StoredMessage> before = list->Messages();
    const QString middle = QString::fromUtf8(before.at(1).fileName);
    const QByteArray bytes = ReadBytes(Folder() + u'/' + middle);
    QVERIFY(!bytes.isEmpty());
    list->List->clearSelection();
    list->List->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(list->ReadButton, Qt::LeftButton);

    QCOMPARE(EntriesOf(Folder()),
             QStringList({QString::fromUtf8(before.at(2).fileName), QString::fromUtf8(before.at(0).fileName), "read"}));
    QCOMPARE(EntriesOf(Folder() + "/read"), QStringList{"20261220-" + middle});
    QCOMPARE(ReadBytes(Folder() + "/read/20261220-" + middle), bytes);
    QCOMPARE(Shown(), list);
    QCOMPARE(list->windowTitle(), QStringLiteral("伝言があります（2件）"));
    QCOMPARE(list->List->topLevelItemCount(), 2);
    QCOMPARE(list->List->topLevelItem(1)->text(1), QStringLiteral("0"));
    QVERIFY(fx_->desktop.messages.isEmpty());
    // Nothing selected: nothing to mark.
    list->List->clearSelection();
    QVERIFY(!list->ReadButton->isEnabled());
    QVERIFY(!list->RemoveButton->isEnabled());
    QVERIFY(list->ReadAllButton->isEnabled());
}

void MessageWindowTest::readAllCloses()
{
    for (int i = 0; i < 3; ++i)
        Leave(Memo(QStringLiteral("私"), At(19, 10 + i, 0), QString::number(i)));
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    const QList<QByteArray> files = FileNames(list->Messages());
    QCOMPARE(list->SelectedFiles().size(), 1);
    QTest::mouseClick(list->ReadAllButton, Qt::LeftButton);
    QStringList read;
    for (const QByteArray &file : files)
        read << "20261220-" + QString::fromUtf8(file);
    read.sort();
    QCOMPARE(EntriesOf(Folder()), QStringList{"read"});
    QCOMPARE(EntriesOf(Folder() + "/read"), read);
    QVERIFY(!Shown());
    QTRY_VERIFY(!keeper_->Window());
    QVERIFY(fx_->desktop.messages.isEmpty());
}

void MessageWindowTest::remove_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("削除") << "削除" << true;
    QTest::newRow("取消") << "取消" << false;
}

void MessageWindowTest::remove()
{
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Leave(Memo(QStringLiteral("私"), At(19, 11, 0), QStringLiteral("新")));
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    const QString newest = QString::fromUtf8(list->Messages().at(0).fileName);
    const QString oldest = QString::fromUtf8(list->Messages().at(1).fileName);
    bool asked = false;
    AnswerRemoveQuestion(answer, &asked);
    QTest::mouseClick(list->RemoveButton, Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(EntriesOf(Folder()), removed ? QStringList({oldest, "read"}) : QStringList({oldest, newest, "read"}));
    QVERIFY(EntriesOf(Folder() + "/read").isEmpty());
    QCOMPARE(list->windowTitle(),
             removed ? QStringLiteral("伝言があります（1件）") : QStringLiteral("伝言があります（2件）"));
    QCOMPARE(list->List->topLevelItem(0)->text(1), removed ? QStringLiteral("古") : QStringLiteral("新"));
}

void MessageWindowTest::lookWhileTheQuestionWaits()
{
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Start();
    QPointer<MessageWindow> list = Shown();
    QVERIFY(list);
    const QByteArray file = list->Messages().at(0).fileName;
    bool asked = false;
    // Read on another PC of the person's while the question is up; the
    // timer's look then must not close the window under the question.
    AnswerRemoveQuestion(QStringLiteral("削除"), &asked, [this, file] {
        QString error;
        QVERIFY2(MarkMessageRead(Share(), QStringLiteral("私"), file, Now(), &error), qPrintable(error));
        keeper_->Check(MessageCheck::Poll);
        QCOMPARE(Shown(), keeper_->Window());
        QVERIFY(Shown());
    });
    QTest::mouseClick(list->RemoveButton, Qt::LeftButton);
    QVERIFY(asked);
    // Gone meanwhile: no failure to say, nothing left, the window closed.
    QVERIFY(fx_->desktop.messages.isEmpty());
    QCOMPARE(EntriesOf(Folder()), QStringList{"read"});
    QCOMPARE(EntriesOf(Folder() + "/read").size(), 1);
    QVERIFY(!Shown());
    QTRY_VERIFY(!list);
}

void MessageWindowTest::failureSaid()
{
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    const QString file = QString::fromUtf8(list->Messages().at(0).fileName);
    // Where read messages go is no folder: the move cannot be made (as root too).
    QVERIFY(QDir(Folder()).rmdir("read"));
    QVERIFY(WriteBytes(Folder() + "/read", "x"));
    QTest::mouseClick(list->ReadButton, Qt::LeftButton);
    QCOMPARE(fx_->desktop.messages.size(), 1);
    QVERIFY2(fx_->desktop.messages.at(0).prompt.startsWith(QStringLiteral("伝言を確認済みにできませんでした。\n")),
             qPrintable(fx_->desktop.messages.at(0).prompt));
    QVERIFY(fx_->desktop.messages.at(0).prompt.size() > QStringLiteral("伝言を確認済みにできませんでした。\n").size());
    QCOMPARE(EntriesOf(Folder()), QStringList({file, "read"}));
    QCOMPARE(Shown(), list);
}

void MessageWindowTest::lookWhileOpenRefreshes()
{
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    Leave(Memo(QStringLiteral("私"), At(19, 11, 0), QStringLiteral("新")));
    keeper_->Check(MessageCheck::Poll);
    QCOMPARE(Shown(), list);
    QCOMPARE(list->windowTitle(), QStringLiteral("伝言があります（2件）"));
    QCOMPARE(list->List->topLevelItem(0)->text(1), QStringLiteral("新"));
    // The selection stays on the message it was on.
    QCOMPARE(list->SelectedFiles(), QList<QByteArray>{list->Messages().at(1).fileName});
    int windows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        windows += qobject_cast<MessageWindow *>(top) && top->isVisible();
    QCOMPARE(windows, 1);
}

void MessageWindowTest::nothingWhileAway()
{
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Start();
    QVERIFY(Shown());
    window_->Execute();
    QVERIFY(window_->Away());
    QVERIFY(!Shown());
    QVERIFY(!keeper_->Polling());
    Leave(Memo(QStringLiteral("私"), At(20, 4, 0), QStringLiteral("新")));
    keeper_->Check(MessageCheck::Poll);
    keeper_->Check(MessageCheck::Shown);
    QCoreApplication::processEvents();
    QVERIFY(!Shown());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible() || top == window_->Away(), qPrintable(top->objectName()));

    window_->Away()->endofblackveiw();
    QTRY_VERIFY(Shown());
    QCOMPARE(Shown()->windowTitle(), QStringLiteral("伝言があります（2件）"));
    QVERIFY(keeper_->Polling());
}

void MessageWindowTest::pollTimer()
{
    Start();
    QVERIFY(!Shown());
    QVERIFY(keeper_->Polling());
    QCOMPARE(keeper_->PollTimer()->interval(), 30000);
    Leave(Memo(QStringLiteral("私"), At(20, 4, 0), QStringLiteral("新")));
    // The timer's own tick, sooner.
    keeper_->PollTimer()->start(1);
    QTRY_VERIFY(Shown());
    QCOMPARE(Shown()->windowTitle(), QStringLiteral("伝言があります（1件）"));
    // Minimised, the main window still waits.
    window_->showMinimized();
    QVERIFY(keeper_->Polling());
    window_->hide();
    QVERIFY(!keeper_->Polling());
}

void MessageWindowTest::closedComesBackForANewOne()
{
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Start();
    QVERIFY(Shown());
    QTest::mouseClick(Shown()->CloseButton, Qt::LeftButton);
    QVERIFY(!Shown());
    QCOMPARE(EntriesOf(Folder()).size(), 2);
    // Not forced back every 30 s for what was seen.
    keeper_->Check(MessageCheck::Poll);
    QVERIFY(!Shown());
    Leave(Memo(QStringLiteral("私"), At(20, 4, 0), QStringLiteral("新")));
    keeper_->Check(MessageCheck::Poll);
    QVERIFY(Shown());
    QCOMPARE(Shown()->windowTitle(), QStringLiteral("伝言があります（2件）"));
    // The main window's coming up shows what is unread, seen or not.
    QTest::mouseClick(Shown()->CloseButton, Qt::LeftButton);
    window_->Execute();
    window_->Away()->endofblackveiw();
    QTRY_VERIFY(Shown());
}

void MessageWindowTest::anotherPersonUntouched()
{
    Leave(Memo(QStringLiteral("他人"), At(19, 9, 0), QStringLiteral("他人宛")));
    Leave(Memo(QStringLiteral("私"), At(19, 10, 0), QStringLiteral("古")));
    Leave(Memo(QStringLiteral("私"), At(19, 11, 0), QStringLiteral("新")));
    const QStringList others = EntriesOf(Folder(QStringLiteral("他人")));
    const QString otherFile = others.first();
    const QByteArray otherBytes = ReadBytes(Folder(QStringLiteral("他人")) + u'/' + otherFile);
    Start();
    MessageWindow *list = Shown();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("伝言があります（2件）"));
    bool asked = false;
    AnswerRemoveQuestion(QStringLiteral("削除"), &asked);
    QTest::mouseClick(list->RemoveButton, Qt::LeftButton);
    QVERIFY(asked);
    QTest::mouseClick(list->ReadAllButton, Qt::LeftButton);
    QCOMPARE(EntriesOf(Folder()), QStringList{"read"});
    QCOMPARE(EntriesOf(Folder(QStringLiteral("他人"))), others);
    QVERIFY(EntriesOf(Folder(QStringLiteral("他人")) + "/read").isEmpty());
    QCOMPARE(ReadBytes(Folder(QStringLiteral("他人")) + u'/' + otherFile), otherBytes);
}

void MessageWindowTest::folderMadeAtStart_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("shareThere");
    QTest::addColumn<bool>("made");
    QTest::newRow("sharing") << true << true << true;
    QTest::newRow("sharing off") << false << true << false;
    QTest::newRow("share missing") << true << false << false;
}

void MessageWindowTest::folderMadeAtStart()
{
    QFETCH(bool, sharing);
    QFETCH(bool, shareThere);
    QFETCH(bool, made);
    Settings = ExampleSettings(shareThere ? Share() : Share() + QStringLiteral("-missing"));
    Settings.dir_ckeck = sharing;
    QVERIFY(SaveSettings());
    Settings = SettingsRecord{};
    Start();
    QCOMPARE(QFileInfo(Folder() + "/read").isDir(), made);
    if (!made)
        QVERIFY(!QFileInfo::exists(fx_->Path("share/.伝言")));
    QVERIFY(!Shown());
}

void MessageWindowTest::oldReadRemovedAtStart()
{
    QString error;
    QVERIFY2(PrepareOwnMessageFolder(Share(), QStringLiteral("私"), &error), qPrintable(error));
    const QByteArray bytes = ComposeMessageBytes(Memo(QStringLiteral("私"), At(1, 9, 0), QStringLiteral("古")));
    // Read 31 and 30 days before the pinned 2026/12/20.
    const QString old = QStringLiteral("20261119-20261101-090000-pc-0123456789abcdef.txt");
    const QString kept = QStringLiteral("20261120-20261101-090000-pc-fedcba9876543210.txt");
    QVERIFY(WriteBytes(Folder() + "/read/" + old, bytes));
    QVERIFY(WriteBytes(Folder() + "/read/" + kept, bytes));
    Start();
    QCOMPARE(EntriesOf(Folder() + "/read"), QStringList{kept});
    QVERIFY(!Shown());
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    MessageWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagewindow.moc"
