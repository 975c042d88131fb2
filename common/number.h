#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The value of the longest leading part of text that reads as a decimal
// number (sign, digits, point, exponent), and how many characters it took;
// nullopt when text does not begin with a number.
struct LeadingNumber {
    double value;
    qsizetype length;
};
std::optional<LeadingNumber> ReadLeadingNumber(const QString &text);

// A stored integer: the leading number of item rounded half to even and
// clamped to the 16-bit range; 0 when item does not begin with a number.
std::int16_t ToInteger16(const QString &item);
