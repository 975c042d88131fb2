#pragma once

#include <QString>

// Settings.Screen_PASS is empty (no password), a libsodium Argon2id string
// ("$argon2id$..."), or a clear password left by an earlier version.

bool HasScreenPassword();
bool VerifyScreenPassword(const QString &typed);

// Empty clear empties the password; anything else is stored as its hash with
// a fresh salt. Returns false, changing nothing, when hashing fails.
bool SetScreenPassword(const QString &clear);

// Whether stored is a hash this program can verify (else it is clear text).
bool IsPasswordHash(const QString &stored);
