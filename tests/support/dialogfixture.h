#pragma once

// The dialogs over a fresh program directory: a settings file, a shared
// directory, a main window bound as the program binds it, and every dialog
// closed again after each test.

#include "os/cp932.h"
#include "common/settings.h"
#include "main/dialogs/Where_coler.h"
#include "main/dialogs/ikisakiform.h"
#include "main/dialogs/keikoku_non_kyoyu.h"
#include "main/dialogs/list_F.h"
#include "main/dialogs/passwordagain.h"
#include "main/dialogs/statusmove.h"
#include "main/window/pelmoria_fast.h"
#include "support/fixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

class DialogFixture : public BoardFixture {
public:
    DialogFixture()
    {
        OldStatusPath.clear();
        QDir().mkpath(Share());
        main = std::make_unique<pelmoria_fast>();
        desktop.onAfterLoad = [this] { main->ApplySharingMode(Settings.dir_ckeck); };
        desktop.onMissingDirectory = [] { keikoku_non_kyoyu::ShowWarning(); };
        main->showDestinationEditor = [] { ikisakiform::ShowWindow(); };
        main->showSettingsWindow = [] { Where_coler::ShowWindow(); };
        Where_coler::applySharingMode = [this](bool sharing) { main->ApplySharingMode(sharing); };
    }
    ~DialogFixture()
    {
        delete Where_coler::Open();
        delete list_F::Open();
        delete ikisakiform::Open();
        delete keikoku_non_kyoyu::Open();
        Where_coler::applySharingMode = nullptr;
        Where_coler::lockSources = nullptr;
        Where_coler::presenceSaved = nullptr;
        main.reset();
        OldStatusPath.clear();
    }

    // The shared directory, or name in it, in the platform's separators, as
    // the user types it and the program joins it.
    QString Share(const QString &name = {}) const
    {
        return Native(QStringLiteral("share")) + (name.isEmpty() ? QString() : DirSeparator() + name);
    }

    // name in the program directory, in the platform's separators.
    QString Native(const QString &name) const { return QDir::toNativeSeparators(Path(name)); }

    // A directory that is not there, at the top of the system drive.
    static QString Missing() { return QDir::toNativeSeparators(QDir::rootPath() + QStringLiteral("nowhere")); }

    // The settings of the window's worked example, over the shared directory.
    static SettingsRecord Example(const QString &dir) { return ExampleSettings(dir); }

    // Writes record as the settings file; Settings is left fresh.
    bool WriteSettings(const SettingsRecord &record)
    {
        Settings = record;
        const bool saved = SaveSettings();
        Settings = SettingsRecord{};
        return saved;
    }

    // Opens the settings window as the menu item does.
    Where_coler *OpenSettings()
    {
        main->iro_click->trigger();
        return Where_coler::Open();
    }

    // The settings file that SaveSettings writes for record, in bytes.
    static QByteArray SettingsBytes(const SettingsRecord &s)
    {
        const auto truth = [](bool b) { return QByteArray(b ? "#TRUE#" : "#FALSE#"); };
        const auto text = [](const QString &t) { return '"' + EncodeCp932(t) + '"'; };
        const auto number = [](int n) { return QByteArray::number(n); };
        QByteArray bytes;
        const auto line = [&bytes](const char *key, const QByteArray &value) {
            bytes += '"' + QByteArray(key) + "\"," + value + "\r\n";
        };
        line("Endsave", truth(s.Endsave));
        line("dir_ckeck", truth(s.dir_ckeck));
        line("ikisaki_dir", text(s.ikisaki_dir));
        line("name", text(s.name));
        line("bule_txt", number(s.bule_txt));
        line("red_txt", number(s.red_txt));
        line("green_txt", number(s.green_txt));
        line("F_size", number(s.F_size));
        line("speed", number(s.speed));
        line("F_name", text(s.F_name));
        line("F_bold", truth(s.F_bold));
        line("F_italic", truth(s.F_italic));
        line("F_underline", truth(s.F_underline));
        line("F_strikethru", "0");
        line("Screen_PASS", text(s.Screen_PASS));
        return bytes;
    }

    // How the next box asking for the screen password again is answered.
    enum class Again { Type, Cancel, Escape };
    // Answers it, once it is up: types text and presses OK, or cancels it by
    // 取消 or Esc. The flag turns true when there was a box to answer.
    static std::shared_ptr<bool> AnswerPasswordAgain(Again how, const QString &text = {})
    {
        auto asked = std::make_shared<bool>(false);
        QTimer::singleShot(0, [asked, how, text] {
            auto *box = qobject_cast<PasswordAgain *>(QApplication::activeModalWidget());
            if (!box)
                return;
            *asked = true;
            switch (how) {
            case Again::Type:
                QTest::keyClicks(box->Text1, text);
                box->Command1->click();
                break;
            case Again::Cancel:
                box->Command2->click();
                break;
            case Again::Escape:
                QTest::keyClick(box->Text1, Qt::Key_Escape);
                break;
            }
        });
        return asked;
    }

    // The at-seat line of name as the status file holds it.
    static QByteArray AtSeatBytes(const QString &name)
    {
        return EncodeCp932(name + QStringLiteral("  は自席にいます")) + "\r\n";
    }

    std::unique_ptr<pelmoria_fast> main;
};
