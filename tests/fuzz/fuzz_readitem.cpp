// ReadItem over a file of any bytes: no crash, no endless loop, no item past
// its cap.

#include "common/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString &InputPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.isValid() ? dir.filePath(QStringLiteral("input.txt")) : QString();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString &path = InputPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }

    TextFileIn in(path);
    if (!in.IsOpen())
        std::abort();
    std::size_t items = 0;
    while (!in.AtEnd()) {
        const QString item = ReadItem(in);
        if (item.size() > MaxItemBytes)
            std::abort();
        // Each read short of the end passes over at least one byte.
        if (++items > size)
            std::abort();
    }
    return 0;
}
