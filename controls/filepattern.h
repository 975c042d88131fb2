#pragma once

#include <QList>
#include <QString>

// Wildcard patterns joined by ";" ("*.txt;*.log"), as the file list takes
// them. "*" stands for any run of characters, "?" for exactly one; nothing
// else is special. Letter case does not count, as for names on a Windows
// share. Blanks around each pattern are dropped, empty patterns are skipped,
// and "*.*" matches every name, one without a dot too. No pattern at all
// matches no name: an empty pattern box lists nothing.
class PatternList {
public:
    explicit PatternList(const QString &patterns);

    bool IsEmpty() const { return patterns_.isEmpty(); }
    // Whether fileName (a name without its directory) matches one of them.
    bool Matches(const QString &fileName) const;

private:
    // Each pattern folded once, not for each of thousands of names.
    QList<QList<char32_t>> patterns_;
};

// One wildcard pattern, by the same rules.
bool MatchesWildcard(const QString &fileName, const QString &pattern);
