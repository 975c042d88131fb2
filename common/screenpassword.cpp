#include "common/screenpassword.h"

#include "common/settings.h"

#include <sodium.h>

namespace {

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const char HashPrefix[] = "$argon2id$";

} // namespace

bool IsPasswordHash(const QString &stored)
{
    if (!stored.startsWith(QLatin1String(HashPrefix)) || !SodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    // A damaged string is no hash: it stays a clear text the user can type,
    // instead of a lock nobody can open.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool HasScreenPassword()
{
    return !Settings.Screen_PASS.isEmpty();
}

bool VerifyScreenPassword(const QString &typed)
{
    const QString &stored = Settings.Screen_PASS;
    if (!IsPasswordHash(stored))
        return typed == stored;
    const QByteArray hash = stored.toLatin1();
    const QByteArray password = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

bool SetScreenPassword(const QString &clear)
{
    if (clear.isEmpty()) {
        Settings.Screen_PASS.clear();
        return true;
    }
    if (!SodiumReady())
        return false;
    const QByteArray password = clear.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.constData(), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    Settings.Screen_PASS = QString::fromLatin1(hash);
    sodium_memzero(hash, sizeof hash);
    return true;
}
