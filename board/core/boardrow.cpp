#include "board/core/boardrow.h"

#include "os/cp932.h"

#include <QStringDecoder>

void SharedTexts::Share(QString &text)
{
    if (text.isEmpty())
        return;
    const auto held = texts_.constFind(text);
    if (held != texts_.constEnd())
        text = *held;
    else
        texts_.insert(text);
}

bool IsStatusFileName(const QByteArray &fileName)
{
    return fileName.size() >= 4 && fileName.right(4).toLower() == ".txt";
}

QString DisplayNameOf(const QByteArray &fileName)
{
    const QByteArray stem = IsStatusFileName(fileName) ? fileName.chopped(4) : fileName;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(stem);
    if (utf8.hasError())
        name = DecodeCp932(stem);
    return name;
}

bool IsOverdue(const BoardRow &row, const QDateTime &now)
{
    if (row.status.state != StatusState::Away || !row.updated.isValid())
        return false;
    if (row.updated.date() != now.date())
        return false;
    const int back = row.returnMinutes;
    if (back < 0)
        return false;
    const QTime written = row.updated.time();
    if (back < written.hour() * 60 + written.minute())
        return false;
    const QTime t = now.time();
    return t.hour() * 60 + t.minute() > back;
}

bool IsStale(const BoardRow &row, const QDate &today)
{
    return row.updated.isValid() && row.updated.date() < today;
}

BoardRow MakeBoardRow(const QByteArray &fileName, const QByteArray &bytes, bool truncated, qint64 fileTimeNs)
{
    BoardRow row;
    row.fileName = fileName;
    row.name = DisplayNameOf(fileName);
    row.status = ParseStatusBytes(bytes, truncated);
    // Read once here: the marks are worked out again at every poll.
    if (row.status.state == StatusState::Away)
        row.returnMinutes = TimeOfDayMinutes(row.status.returnTime).value_or(-1);
    row.updated = row.status.stamp.isValid() ? row.status.stamp
                                             : QDateTime::fromMSecsSinceEpoch(fileTimeNs / 1000000);
    // Texts the board never shows, not held for every person: it names
    // people by their files, and shows a stamp as written only when it
    // does not read.
    row.status.person.clear();
    if (row.status.stamp.isValid())
        row.status.stampText.clear();
    return row;
}
