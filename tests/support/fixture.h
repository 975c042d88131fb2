#pragma once

// What the tests of the shared code have in common: a desktop that records
// instead of showing or ending, a fresh program directory per test, and
// plain byte access to files.

#include "common/clock.h"
#include "common/desktop.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "os/safewrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

struct RecordedMessage {
    QString prompt;
    QString title;
};

// Every call in order, as "message", "end", "afterload" or "missingdir".
class RecorderDesktop final : public Desktop {
public:
    void ShowMessage(const QString &prompt, const QString &title) override
    {
        messages.append({prompt, title});
        events.append(QStringLiteral("message"));
    }
    void EndProgram() override { events.append(QStringLiteral("end")); }
    void AfterLoad() override
    {
        // What the program's step would see: the record as loaded.
        settingsAtAfterLoad = Settings;
        events.append(QStringLiteral("afterload"));
        if (onAfterLoad)
            onAfterLoad();
    }
    void MissingDirectory() override
    {
        events.append(QStringLiteral("missingdir"));
        if (onMissingDirectory)
            onMissingDirectory();
    }

    // The program's own steps, for tests of its windows.
    std::function<void()> onAfterLoad;
    std::function<void()> onMissingDirectory;

    int Count(const QString &event) const { return int(events.count(event)); }

    QList<RecordedMessage> messages;
    QStringList events;
    SettingsRecord settingsAtAfterLoad;
};

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Names in dir, hidden ones included (a left-over temporary file counts).
inline QStringList EntriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// The settings of the worked example: 私, sharing sharedDir, restoring the
// last destination, yellow bold "ＭＳ ゴシック" 48 pt moving 12 a tick.
inline SettingsRecord ExampleSettings(const QString &sharedDir)
{
    SettingsRecord s;
    s.Endsave = true;
    s.dir_ckeck = true;
    s.ikisaki_dir = sharedDir;
    s.name = QStringLiteral("私");
    s.red_txt = 255;
    s.green_txt = 255;
    s.F_size = 48;
    s.speed = 12;
    s.F_name = QStringLiteral("ＭＳ ゴシック");
    s.F_bold = true;
    return s;
}

// A fresh program directory and a clean process state for one test.
class BoardFixture {
public:
    BoardFixture()
    {
        Settings = SettingsRecord{};
        LastWrittenStatusPath.clear();
        SetProgramDir(dir.path());
        BindDesktop(&desktop);
        SetClock(nullptr);
        SetWriteFault(std::nullopt);
    }
    ~BoardFixture()
    {
        SetWriteFault(std::nullopt);
        SetClock(nullptr);
        BindDesktop(nullptr);
        Settings = SettingsRecord{};
        LastWrittenStatusPath.clear();
        ProgramDir.clear();
    }
    BoardFixture(const BoardFixture &) = delete;
    BoardFixture &operator=(const BoardFixture &) = delete;

    // dir's path with the separator, as ProgramDir should read.
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    RecorderDesktop desktop;
};

// Every write behaves like a full disk: the device takes the first few bytes
// of what it is given, then fails (or, with shortWrite, first reports the
// few bytes as all it managed).
inline void InjectWriteFailure(qint64 acceptedBytes = 3, bool shortWrite = false)
{
    WriteFault fault;
    fault.acceptedBytes = acceptedBytes;
    fault.shortWrite = shortWrite;
    fault.error = ENOSPC;
    SetWriteFault(fault);
}

inline void ClearWriteFailure()
{
    SetWriteFault(std::nullopt);
}
