/*
 * Matches file names against wildcard patterns, whatever the letter case. Patterns are split and
 * folded when a PatternList is built, and each name is folded once before it is tried against them
 * until one fits. MatchesFolded does the matching and expects both sides already folded.
 */
#include "controls/filepattern.h"

#include <QStringList>

#include <algorithm>

namespace {

QList<char32_t> Folded(const QString &text)
{
    QList<char32_t> folded;
    folded.reserve(text.size());
    // Whole code points, so "?" also takes a character that needs two UTF-16 units.
    for (const char32_t c : text.toUcs4())
        folded.append(QChar::toCaseFolded(c));
    return folded;
}

const QList<char32_t> &AnyName()
{
    static const QList<char32_t> any = Folded(QStringLiteral("*.*"));
    return any;
}

bool MatchesFolded(const QList<char32_t> &name, const QList<char32_t> &wild)
{
    if (wild == AnyName())
        return true;
    // Greedy with one step back to the last "*": linear in practice, and no
    // pattern can make it run away.
    qsizetype n = 0, w = 0, starW = -1, starN = 0;
    while (n < name.size()) {
        if (w < wild.size() && (wild[w] == U'?' || (wild[w] != U'*' && wild[w] == name[n]))) {
            ++n;
            ++w;
        } else if (w < wild.size() && wild[w] == U'*') {
            starW = w++;
            starN = n;
        } else if (starW >= 0) {
            // The last "*" takes one character more and matching resumes behind it: for "*.txt"
            // and "a.txt.txt" it grows until it covers "a.txt".
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" fits "a".
    while (w < wild.size() && wild[w] == U'*')
        ++w;
    return w == wild.size();
}

} // namespace

bool MatchesWildcard(const QString &fileName, const QString &pattern)
{
    return MatchesFolded(Folded(fileName), Folded(pattern));
}

PatternList::PatternList(const QString &patterns)
{
    for (const QString &part : patterns.split(u';')) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns_.append(Folded(pattern));
    }
}

bool PatternList::Matches(const QString &fileName) const
{
    if (patterns_.isEmpty())
        return false;
    const QList<char32_t> name = Folded(fileName);
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&name](const QList<char32_t> &wild) { return MatchesFolded(name, wild); });
}
