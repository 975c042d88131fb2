#include "common/screenpassword.h"

#include "common/settings.h"

#include <QList>

#include <sodium.h>

namespace {

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const char HashPrefix[] = "$argon2id$";

// Costs no higher than what this program writes: a hand-made string asking
// for more memory or passes would freeze the display at every check.
bool CostsWithinOurs(const QByteArray &hash)
{
    if (hash.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    const QList<QByteArray> fields = hash.split('$');
    // "", "argon2id", "v=19", "m=..,t=..,p=..", salt, hash
    if (fields.size() != 6)
        return false;
    unsigned long long memoryKiB = 0, passes = 0, lanes = 0;
    bool seen[3] = {false, false, false};
    for (const QByteArray &parameter : fields.at(3).split(',')) {
        const int equals = parameter.indexOf('=');
        if (equals != 1)
            return false;
        const QByteArray digits = parameter.mid(2);
        // Ten digits already exceed every limit below; more could overflow.
        if (digits.isEmpty() || digits.size() > 10)
            return false;
        bool ok = false;
        const unsigned long long value = digits.toULongLong(&ok);
        if (!ok)
            return false;
        const char key = parameter.at(0);
        const int slot = key == 'm' ? 0 : key == 't' ? 1 : key == 'p' ? 2 : -1;
        if (slot < 0 || seen[slot])
            return false;
        seen[slot] = true;
        (slot == 0 ? memoryKiB : slot == 1 ? passes : lanes) = value;
    }
    return seen[0] && seen[1] && seen[2] && memoryKiB * 1024 <= crypto_pwhash_MEMLIMIT_INTERACTIVE &&
           passes <= crypto_pwhash_OPSLIMIT_INTERACTIVE && lanes == 1;
}

} // namespace

bool IsPasswordHash(const QString &stored)
{
    if (!stored.startsWith(QLatin1String(HashPrefix)) || !SodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    // A damaged string is no hash: it stays a clear text the user can type,
    // instead of a lock nobody can open. So is one asking for more work than
    // ours: it would hold the display for minutes, or for ever.
    if (!CostsWithinOurs(hash))
        return false;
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
