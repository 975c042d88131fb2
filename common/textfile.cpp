#include "common/textfile.h"

#include "common/atomicwrite.h"
#include "os/cp932.h"
#include "common/desktop.h"
#include "common/timestamp.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr qint64 ChunkBytes = 64 * 1024;
constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char Space = ' ';
const QByteArray LineEnd("\r\n");
} // namespace

// The program's own files lie in its user's folder, where a link is the
// user's own doing: followed.
TextFileIn::TextFileIn(const QString &path) : file_(path, Links::Followed)
{
    if (!file_.IsOpen())
        return;
    bool whole = false;
    while (buffer_.size() < HeadBytes) {
        const QByteArray chunk = file_.Read(HeadBytes - buffer_.size());
        if (chunk.isEmpty()) {
            whole = file_.Good();
            break;
        }
        buffer_ += chunk;
    }
    encoding_ = EncodingOf(buffer_, whole);
    if (buffer_.startsWith(Utf8Bom))
        position_ = Utf8BomBytes;
    if (encoding_ == FileEncoding::Utf16Le || encoding_ == FileEncoding::Utf16Be) {
        // The mark is passed over here: a second one is text.
        utf16_ = QStringDecoder(encoding_ == FileEncoding::Utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                QStringConverter::Flag::ConvertInitialBom);
        buffer_ = QString(utf16_.decode(buffer_.mid(Utf16BomBytes))).toUtf8();
    }
}

bool TextFileIn::Fill()
{
    if (position_ < buffer_.size())
        return true;
    if (!file_.IsOpen())
        return false;
    QByteArray chunk;
    do {
        chunk = file_.Read(ChunkBytes);
        buffer_ = utf16_.isValid() ? QString(utf16_.decode(chunk)).toUtf8() : chunk;
        // A chunk of one byte of UTF-16 is half a character.
    } while (buffer_.isEmpty() && !chunk.isEmpty());
    position_ = 0;
    return !buffer_.isEmpty();
}

bool TextFileIn::AtEnd()
{
    return !Fill();
}

int TextFileIn::PeekByte()
{
    return Fill() ? static_cast<unsigned char>(buffer_[position_]) : -1;
}

void TextFileIn::SkipByte()
{
    if (Fill())
        ++position_;
}

int TextFileIn::TakeUntil(const char *stops, QByteArray *taken, qsizetype cap)
{
    while (Fill()) {
        const char *begin = buffer_.constData() + position_;
        const char *end = buffer_.constData() + buffer_.size();
        const char *at = begin;
        while (at != end && (*at == '\0' || !std::strchr(stops, *at)))
            ++at;
        if (taken && taken->size() < cap)
            taken->append(begin, std::min<qsizetype>(at - begin, cap - taken->size()));
        position_ += at - begin;
        if (at != end)
            return static_cast<unsigned char>(*at);
    }
    return -1;
}

namespace {

// Consumes c when it ends a line: CR LF, or a CR or LF alone as an editor
// other than Windows' may leave them.
bool ConsumedLineEnd(TextFileIn &file, int c)
{
    if (c == '\r') {
        if (file.PeekByte() == '\n')
            file.SkipByte();
        return true;
    }
    return c == '\n';
}

// The bytes that end an unquoted item, and those that end what follows a
// closing quote.
const char ItemStops[] = ",\r\n";
const char QuoteStop[] = "\"";

} // namespace

// An item: spaces before it are skipped. A quoted item runs to the next
// quote, commas, spaces and line ends included; what follows the closing
// quote up to and including the next comma or line end is passed over. Any
// other item runs to the next comma or line end, which is consumed, and loses
// its trailing spaces. The end of the file ends an item.
QString ReadItem(TextFileIn &file)
{
    while (file.PeekByte() == Space)
        file.SkipByte();

    QByteArray item;
    const bool quoted = file.PeekByte() == Quote;
    if (quoted) {
        file.SkipByte();
        file.TakeUntil(QuoteStop, &item, MaxItemBytes);
        file.SkipByte();
    }
    const int stop = file.TakeUntil(ItemStops, quoted ? nullptr : &item, MaxItemBytes);
    file.SkipByte();
    if (stop != -1 && stop != Comma)
        ConsumedLineEnd(file, stop);
    if (!quoted) {
        while (item.endsWith(Space))
            item.chop(1);
    }
    return file.Decode(item);
}

TextFileOut::TextFileOut(QString path) : path_(std::move(path)) {}

bool TextFileOut::Close()
{
    QString reason;
    if (ReplaceFile(path_, bytes_, &reason))
        return true;
    TheDesktop().ShowMessage(path_ + QStringLiteral("に書き込めません。") + QLatin1Char('\n') + reason,
                             FileErrorTitle);
    return false;
}

QByteArray Item::Encoded() const
{
    switch (kind_) {
    case Kind::Text:
        return Quote + EncodeCp932(text_) + Quote;
    case Kind::Truth:
        return number_ ? QByteArrayLiteral("#TRUE#") : QByteArrayLiteral("#FALSE#");
    case Kind::Integer:
        break;
    }
    return QByteArray::number(number_);
}

void WriteItemLine(TextFileOut &file, std::initializer_list<Item> items)
{
    QByteArray line;
    for (const Item &item : items) {
        if (&item != items.begin())
            line += Comma;
        line += item.Encoded();
    }
    file.Append(line + LineEnd);
}

void PrintLine(TextFileOut &file, const QString &text)
{
    file.Append(EncodeCp932(text) + LineEnd);
}

void PrintLine(TextFileOut &file, int value)
{
    const QByteArray digits = QByteArray::number(qAbs(static_cast<qint64>(value)));
    file.Append((value < 0 ? "-" : " ") + digits + Space + LineEnd);
}

void PrintLine(TextFileOut &file, const QDateTime &when)
{
    PrintLine(file, TimestampText(when));
}
