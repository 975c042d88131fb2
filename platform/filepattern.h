#pragma once

#include <QString>

// Whether fileName (a name without its directory) matches one of patterns,
// wildcard patterns joined by ";" ("*.txt;*.log"). "*" stands for any run
// of characters, "?" for exactly one; nothing else is special. Letter case
// does not count, as for names on a Windows share. Blanks around each
// pattern are dropped, empty patterns are skipped, and "*.*" matches every
// name, one without a dot too. No pattern at all matches every name.
bool MatchesPatterns(const QString &fileName, const QString &patterns);

// One wildcard pattern, by the same rules.
bool MatchesWildcard(const QString &fileName, const QString &pattern);
