#include "common/atomicwrite.h"

#include <QFileInfo>

namespace {
SaveFileFactory &Factory()
{
    static SaveFileFactory factory;
    return factory;
}
} // namespace

void SetSaveFileFactory(SaveFileFactory factory)
{
    Factory() = std::move(factory);
}

namespace {

// A share may let us rewrite a file but not create one beside it; only there
// is the file written in place. A full disk also keeps the temporary file
// from being made, and there writing in place would empty the old file.
bool OnlyInPlaceCanWork(const QString &path)
{
    const QFileInfo target(path);
    return target.exists() && target.isWritable() && !QFileInfo(target.absolutePath()).isWritable();
}

std::unique_ptr<QSaveFile> OpenSaveFile(const QString &path, bool inPlace)
{
    std::unique_ptr<QSaveFile> file = Factory() ? Factory()(path) : std::make_unique<QSaveFile>(path);
    file->setDirectWriteFallback(inPlace);
    // Unbuffered: a write the disk refuses fails here. Buffered, the refusal
    // comes at commit's flush, which QSaveFile passes over, and the empty
    // temporary file replaces the old one.
    file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

} // namespace

bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    std::unique_ptr<QSaveFile> file = OpenSaveFile(path, false);
    if (!file->isOpen() && OnlyInPlaceCanWork(path))
        file = OpenSaveFile(path, true);
    if (!file->isOpen()) {
        if (error)
            *error = file->errorString();
        return false;
    }
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        if (error)
            *error = file->errorString();
        file->cancelWriting();
        return false;
    }
    if (!file->commit()) {
        if (error)
            *error = file->errorString();
        return false;
    }
    return true;
}
