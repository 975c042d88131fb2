#include "os/unicodetwins.h"

namespace {

struct Twin {
    char16_t typed;
    char16_t held;
};

// The characters glibc's CP932 writes as bytes of another character.
constexpr Twin Twins[] = {
    {u'\u00A2', u'\uFFE0'},  // ¢ → ￠
    {u'\u00A3', u'\uFFE1'},  // £ → ￡
    {u'\u00A5', u'\u005C'},  // ¥ → \ (5C, shown as ¥ in Japanese fonts)
    {u'\u00AC', u'\uFFE2'},  // ¬ → ￢
    {u'\u2014', u'\u2015'},  // — → ―
    {u'\u2016', u'\u2225'},  // ‖ → ∥
    {u'\u203E', u'\u007E'},  // ‾ → ~
    {u'\u2212', u'\uFF0D'},  // − → －
    {u'\u301C', u'\uFF5E'},  // 〜 → ～
};

} // namespace

QString WithCp932Twins(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        for (const Twin &twin : Twins) {
            if (c.unicode() == twin.typed) {
                c = QChar(twin.held);
                break;
            }
        }
    }
    return out;
}
