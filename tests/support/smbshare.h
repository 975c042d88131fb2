#pragma once

// A real SMB share on this machine, set up and ended by smbshare.sh beside
// this header (the shell tests' own): a Samba server and the FUSE client
// smbnetfs in a network namespace of their own. The server's side of the
// share (Server()) is where the other PCs' writes land; the viewer reads
// through the mount (Mounted()). Why() says why there is no share (not
// root, a tool or /dev/fuse missing, or it did not come up).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SmbShare {
public:
    SmbShare()
    {
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QStringLiteral("bash"), {QStringLiteral(PELMORIA_SMBSHARE_SH), QStringLiteral("start"), Root()});
        if (!start.waitForFinished(120000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
            why_ = QString::fromUtf8(start.readAll()).trimmed();
            if (why_.isEmpty())
                why_ = QStringLiteral("the server or the client did not start");
        }
    }

    ~SmbShare()
    {
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(PELMORIA_SMBSHARE_SH), QStringLiteral("stop"), Root()});
    }
    SmbShare(const SmbShare &) = delete;
    SmbShare &operator=(const SmbShare &) = delete;

    // Empty when the share is up; else why it is not.
    QString Why() const { return why_; }
    QString Server() const { return Root() + QStringLiteral("/share"); }
    QString Mounted() const { return Root() + QStringLiteral("/mnt/127.0.0.1/office"); }

private:
    QString Root() const { return dir_.path() + QStringLiteral("/smb"); }

    QTemporaryDir dir_;
    QString why_;
};
