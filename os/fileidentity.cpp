#include "os/fileidentity.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

Sameness JudgeSameFile(const FileIdentity &a, const FileIdentity &b, ProbeOutcome probe)
{
    switch (probe) {
    case ProbeOutcome::Seen:
    case ProbeOutcome::Failed:
        return Sameness::Same;
    case ProbeOutcome::NotSeen:
        return Sameness::Another;
    case ProbeOutcome::NotRun:
        break;
    }
    if (!a.known || !b.known)
        return Sameness::Unknown;
    if (a.volume == b.volume && a.file == b.file)
        return Sameness::Same;
    if (a.volume == b.volume && a.lasting && b.lasting)
        return Sameness::Another;
    return Sameness::Unknown;
}

ProbeOutcome ProbeSameEntry(const QString &through, const QString &other)
{
    // Beside the status file and named after it, so that letter case and
    // every other rule of the share's names apply to it as to the file; no
    // board lists it (it does not end in ".txt").
    const QString suffix = QStringLiteral(".pelmoria-probe-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile probe(through + suffix);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return ProbeOutcome::Failed;
    probe.close();
    const bool seen = QFileInfo::exists(other + suffix);
    if (!QFile::remove(through + suffix))
        QFile::remove(other + suffix);
    return seen ? ProbeOutcome::Seen : ProbeOutcome::NotSeen;
}

bool IsAnotherFile(const QString &a, const QString &b)
{
    Sameness sameness = JudgeSameFile(IdentityOf(a), IdentityOf(b), ProbeOutcome::NotRun);
    if (sameness == Sameness::Unknown)
        sameness = JudgeSameFile({}, {}, ProbeSameEntry(b, a));
    return sameness == Sameness::Another;
}
