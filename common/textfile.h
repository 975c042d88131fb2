#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include "common/fileencoding.h"
#include "os/saferead.h"

#include <initializer_list>

// A text file opened for reading item by item. It never holds more than a
// bounded part of the file, whatever the file's size or content. Its
// encoding is decided when it opens (see fileencoding.h), from the whole
// file when it fits in HeadBytes, else from its first HeadBytes. Only a
// regular file opens (a link to one too): a FIFO or device put in its place
// is not open, like a file that cannot be read, and never waits.
class TextFileIn {
public:
    explicit TextFileIn(const QString &path);

    bool IsOpen() const { return file_.IsOpen(); }
    bool AtEnd();

    // Raw access for ReadItem.
    int PeekByte();  // -1 at the end
    void SkipByte();
    // Moves on to the next byte that is one of stops, leaving it unread, and
    // appends what it passed to taken while taken is shorter than cap.
    // Returns that byte, or -1 at the end.
    int TakeUntil(const char *stops, QByteArray *taken, qsizetype cap);
    QString Decode(const QByteArray &bytes) const
    {
        return DecodeText(bytes, utf16_.isValid() ? FileEncoding::Utf8 : encoding_);
    }
    FileEncoding Encoding() const { return encoding_; }

    static constexpr qsizetype HeadBytes = 256 * 1024;

private:
    bool Fill();

    RegularFileReader file_;
    // A UTF-16 file is read as UTF-8, so that items are found byte by byte
    // as in the others; the decoder keeps a character cut by a chunk's end.
    QStringDecoder utf16_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    FileEncoding encoding_ = FileEncoding::Cp932;
};

// The next item of the file: see the rules in textfile.cpp. An item longer
// than MaxItemBytes keeps its first MaxItemBytes bytes; the rest is passed over.
QString ReadItem(TextFileIn &file);
inline constexpr qsizetype MaxItemBytes = 64 * 1024;

// A text file opened for writing. What is written collects in memory and
// replaces the file whole at Close, so a reader sees the old content or the
// new, never a part.
class TextFileOut {
public:
    explicit TextFileOut(QString path);

    // Replaces the file; on failure reports it (naming the file) and leaves
    // the old file as it was. Returns whether the file now holds the new text.
    bool Close();

    void Append(const QByteArray &bytes) { bytes_ += bytes; }
    const QString &Path() const { return path_; }

private:
    QString path_;
    QByteArray bytes_;
};

// One item of a written record.
class Item {
public:
    static Item Text(const QString &text) { return Item(Kind::Text, text, 0); }
    static Item Truth(bool value) { return Item(Kind::Truth, {}, value ? 1 : 0); }
    static Item Integer(int value) { return Item(Kind::Integer, {}, value); }

    QByteArray Encoded() const;

private:
    enum class Kind { Text, Truth, Integer };
    Item(Kind kind, QString text, int number) : kind_(kind), text_(std::move(text)), number_(number) {}

    Kind kind_;
    QString text_;
    int number_;
};

// The items separated by commas, then CR LF. A text stands in double quotes
// with nothing escaped; a truth value is #TRUE# or #FALSE#.
void WriteItemLine(TextFileOut &file, std::initializer_list<Item> items);

// One plain line: a text unchanged; an integer as " 1 " or "-1 ".
void PrintLine(TextFileOut &file, const QString &text);
void PrintLine(TextFileOut &file, int value);
// The date-and-time form: the timestamp line.
void PrintLine(TextFileOut &file, const QDateTime &when);
