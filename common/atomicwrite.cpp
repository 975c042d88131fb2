#include "common/atomicwrite.h"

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

bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    std::unique_ptr<QSaveFile> file = Factory() ? Factory()(path) : std::make_unique<QSaveFile>(path);
    // Only where no temporary file can be made beside the target (a share that
    // lets us write the file but not create one) is it written in place.
    file->setDirectWriteFallback(true);
    if (!file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = file->errorString();
        return false;
    }
    if (file->write(bytes) != bytes.size()) {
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
