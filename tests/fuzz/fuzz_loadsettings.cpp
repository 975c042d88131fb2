// LoadSettings over a settings file of any bytes: no crash, no hang, and the
// program's after-load step runs once, with nothing ending the program.

#include "common/desktop.h"
#include "common/paths.h"
#include "common/screenpassword.h"
#include "common/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class RecorderDesktop final : public Desktop {
public:
    void ShowMessage(const QString &, const QString &) override { ++messages; }
    void EndProgram() override { ++ends; }
    void AfterLoad() override { ++afterLoads; }
    void MissingDirectory() override {}

    void Reset() { messages = ends = afterLoads = 0; }

    int messages = 0;
    int ends = 0;
    int afterLoads = 0;
};

RecorderDesktop recorder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    SetProgramDir(dir.path());
    BindDesktop(&recorder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile file(SettingsFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }

    recorder.Reset();
    Settings = SettingsRecord{};
    LoadSettings();
    if (recorder.ends != 0 || recorder.afterLoads != 1 || recorder.messages != 0)
        std::abort();

    // Whatever was read must be a text the password check can take apart.
    if (HasScreenPassword())
        (void)IsPasswordHash(Settings.Screen_PASS);

    // A second load over the first changes nothing: loading is a function
    // of the file alone.
    const SettingsRecord first = Settings;
    LoadSettings();
    if (!(Settings == first))
        std::abort();
    return 0;
}
