/*
 * Matches file names against wildcard patterns, letter case not counting. MatchesPatterns splits a
 * list and asks MatchesWildcard about each part until one matches. That one folds both texts and
 * walks them side by side.
 */
#include "platform/filepattern.h"

#include <QList>
#include <QStringList>

namespace {

// Works on whole code points, so that "?" takes one character even where UTF-16 needs two units
// for it.
QList<char32_t> Folded(const QString &text)
{
    QList<char32_t> folded;
    folded.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        folded.append(QChar::toCaseFolded(c));
    return folded;
}

} // namespace

bool MatchesWildcard(const QString &fileName, const QString &pattern)
{
    // Taken literally, the pattern would demand a dot and miss a name such as "README".
    if (pattern == QLatin1String("*.*"))
        return true;
    const QList<char32_t> name = Folded(fileName);
    const QList<char32_t> wild = Folded(pattern);

    // Greedy with one step back to the last "*": linear in practice, and no
    // pattern can make it run away.
    qsizetype n = 0, w = 0, starW = -1, starN = 0;
    while (n < name.size()) {
        if (w < wild.size() && (wild[w] == U'?' || (wild[w] != U'*' && wild[w] == name[n]))) {
            ++n;
            ++w;
        } else if (w < wild.size() && wild[w] == U'*') {
            // The star takes nothing at first; its place and the name's are kept for a later
            // retry.
            starW = w++;
            starN = n;
        } else if (starW >= 0) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // For "*ab" and "aab", "b" fails at the second "a"; the star then takes the first "a",
            // and the rest matches.
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "a*" matches "a".
    while (w < wild.size() && wild[w] == U'*')
        ++w;
    return w == wild.size();
}

bool MatchesPatterns(const QString &fileName, const QString &patterns)
{
    bool any = false;
    for (const QString &part : patterns.split(u';')) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        any = true;
        if (MatchesWildcard(fileName, pattern))
            return true;
    }
    return !any;
}
