/*
 * Measures how much of a text reads as a decimal number, then converts just that stretch to a
 * double. ToInteger16 builds on ReadLeadingNumber, squeezing its result into 16 bits. Nothing is
 * kept between calls.
 */
#include "common/number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

std::optional<LeadingNumber> ReadLeadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i]))
        ++i, ++digits;
    // A point counts only with a digit on at least one side: "5." and "-.5" are taken, while a
    // lone "." leaves digits at 0 and is refused below.
    if (i < n && text[i] == QLatin1Char('.')) {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < n && IsDigit(text[j]))
            ++j, ++fraction;
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when digits follow it ("1e" reads as 1).
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && IsDigit(text[j]))
            ++j;
        if (j > expStart)
            i = j;
    }
    QByteArray ascii = text.mid(start, i - start).toLatin1();
    const bool negative = ascii.startsWith('-');
    // from_chars accepts a leading minus but not a plus.
    if (ascii.startsWith('+'))
        ascii.remove(0, 1);
    // from_chars, not strtod: the program's locale may write its decimal point as ",".
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    Q_UNUSED(end);
    // from_chars leaves value untouched when out of range, so the result is chosen here: "1e999"
    // becomes infinity, "1e-999" becomes 0.
    if (error == std::errc::result_out_of_range) {
        const bool tiny = ascii.contains("e-") || ascii.contains("E-");
        value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    // The length includes skipped blanks, so " 12" gives 3 and callers can compare it with the
    // size of the whole text.
    return LeadingNumber{value, i};
}

std::int16_t ToInteger16(const QString &item)
{
    const auto number = ReadLeadingNumber(item);
    if (!number)
        return 0;
    const double rounded = std::nearbyint(number->value);  // half to even
    // Infinity from an overflowing text is clamped here too. The bounds must be tested before the
    // cast, which is undefined outside the range: 40000 gives 32767, -40000 gives -32768, 2.5
    // gives 2.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min()))
        return rounded < 0 ? std::numeric_limits<std::int16_t>::min() : 0;
    if (rounded > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(rounded);
}
