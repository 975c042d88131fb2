#pragma once

// A real SMB share on this machine: a Samba server and the FUSE client
// smbnetfs, both in a network namespace of their own so that the server's
// port 445 meets no other test's. The server's side of the share (Server())
// is where the other PCs' writes land; the viewer reads through the mount
// (Mounted()). Needs root, unshare, ip, smbd, smbnetfs and /dev/fuse;
// Why() says what is missing. Everything lives in a temporary folder, the
// server is ended by its pid.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

class SmbShare {
public:
    SmbShare()
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("a Samba server of our own needs root");
            return;
        }
        for (const char *tool : {"unshare", "ip", "smbd", "smbnetfs", "fusermount"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                    .isEmpty()) {
                why_ = QStringLiteral("missing %1").arg(QString::fromLatin1(tool));
                return;
            }
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            why_ = QStringLiteral("no /dev/fuse");
            return;
        }
        const QString t = dir_.path();
        for (const char *sub : {"run", "lock", "state", "cache", "private", "log", "share", "home/.smb", "mnt"})
            QDir().mkpath(t + u'/' + QString::fromLatin1(sub));
        Write(QStringLiteral("smb.conf"),
              QStringLiteral("[global]\n  workgroup = OFFICE\n  server role = standalone server\n"
                             "  interfaces = lo\n  bind interfaces only = yes\n  smb ports = 445\n"
                             "  pid directory = T/run\n  lock directory = T/lock\n  state directory = T/state\n"
                             "  cache directory = T/cache\n  private dir = T/private\n  log file = T/log/%m.log\n"
                             "  map to guest = Bad User\n  guest account = root\n  unix charset = UTF-8\n"
                             "  disable spoolss = yes\n  load printers = no\n"
                             "[office]\n  path = T/share\n  read only = no\n  guest ok = yes\n  force user = root\n")
                  .replace(QStringLiteral("T/"), t + u'/'));
        Write(QStringLiteral("home/.smb/smb.conf"),
              QStringLiteral("[global]\nclient min protocol = SMB2\nunix charset = UTF-8\n"));
        Write(QStringLiteral("home/.smb/smbnetfs.conf"),
              QStringLiteral("include \"smbnetfs.auth\"\ninclude \"smbnetfs.host\"\n"));
        Write(QStringLiteral("home/.smb/smbnetfs.auth"), QStringLiteral("auth \"guest\" \"\"\n"));
        Write(QStringLiteral("home/.smb/smbnetfs.host"), QStringLiteral("host 127.0.0.1 OFFICE visible=true\n"));
        for (const char *name : {"smb.conf", "smbnetfs.conf", "smbnetfs.auth", "smbnetfs.host"})
            QFile::setPermissions(t + QStringLiteral("/home/.smb/") + QString::fromLatin1(name),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The daemons outlive the shell and keep the namespace alive.
        const QString script = QStringLiteral(
                                   "ip link set lo up && smbd -s T/smb.conf -D && "
                                   "for i in $(seq 100); do [ -s T/run/smbd.pid ] && break; sleep 0.1; done && "
                                   "HOME=T/home smbnetfs T/mnt")
                                   .replace(QStringLiteral("T/"), t + u'/');
        const int status = QProcess::execute(QStringLiteral("unshare"), {"-n", "sh", "-c", script});
        // The server's pid, to end it by, whether or not the client came up.
        QFile pid(t + QStringLiteral("/run/smbd.pid"));
        if (pid.open(QIODevice::ReadOnly))
            serverPid_ = pid.readAll().trimmed().toInt();
        if (status != 0) {
            why_ = QStringLiteral("the server or the client did not start");
            return;
        }
        started_ = true;
        // Up once a file on the server's side shows through the mount.
        Write(QStringLiteral("share/.up"), QStringLiteral("up"));
        for (int i = 0; i < 100 && !QFileInfo::exists(Mounted() + QStringLiteral("/.up")); ++i)
            QThread::msleep(100);
        if (!QFileInfo::exists(Mounted() + QStringLiteral("/.up")))
            why_ = QStringLiteral("the share did not show through the mount");
        QFile::remove(Server() + QStringLiteral("/.up"));
    }

    ~SmbShare()
    {
        if (started_)
            QProcess::execute(QStringLiteral("fusermount"), {"-u", dir_.path() + QStringLiteral("/mnt")});
        if (serverPid_ > 0) {
            ::kill(serverPid_, SIGTERM);
            for (int i = 0; i < 50 && ::kill(serverPid_, 0) == 0; ++i)
                QThread::msleep(100);
        }
    }
    SmbShare(const SmbShare &) = delete;
    SmbShare &operator=(const SmbShare &) = delete;

    // Empty when the share is up; else why it is not.
    QString Why() const { return why_; }
    QString Server() const { return dir_.path() + QStringLiteral("/share"); }
    QString Mounted() const { return dir_.path() + QStringLiteral("/mnt/127.0.0.1/office"); }

private:
    void Write(const QString &name, const QString &text)
    {
        QFile file(dir_.path() + u'/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    QTemporaryDir dir_;
    QString why_;
    bool started_ = false;
    int serverPid_ = 0;
};
