/*
 * Lets Japanese Windows font names be used on a desktop that lacks those fonts. One table pairs
 * each Windows name with substitutes in order of preference. InstallFontSubstitutions hands it to
 * Qt, which then resolves the names, so fonts from MakeFont rely on it having run. ScreenFontNames
 * consults the same table, so a Windows name is offered only if it or one of its substitutes is
 * installed.
 */
#include "desktop/fonts.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>

namespace {

struct Substitution {
    const char16_t *windowsName;
    QStringList installed;  // first the metric-compatible one
};

// The lists and the table are built on the first call and then shared by reference.
const QList<Substitution> &Substitutions()
{
    static const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                       QStringLiteral("Noto Sans CJK JP")};
    static const QStringList pgothic = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                        QStringLiteral("Noto Sans CJK JP")};
    static const QStringList mincho = {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                       QStringLiteral("Noto Serif CJK JP")};
    static const QStringList pmincho = {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho"),
                                        QStringLiteral("Noto Serif CJK JP")};
    static const QList<Substitution> table = {
        {u"ＭＳ ゴシック", gothic},   {u"ＭＳ Ｐゴシック", pgothic}, {u"ＭＳ 明朝", mincho},
        {u"ＭＳ Ｐ明朝", pmincho},    {u"MS Gothic", gothic},        {u"MS PGothic", pgothic},
        {u"MS Mincho", mincho},       {u"MS PMincho", pmincho},
    };
    return table;
}

} // namespace

void InstallFontSubstitutions()
{
    for (const Substitution &s : Substitutions())
        QFont::insertSubstitutions(QString::fromUtf16(s.windowsName), s.installed);
}

QStringList WindowsFontNames()
{
    QStringList names;
    for (const Substitution &s : Substitutions())
        names << QString::fromUtf16(s.windowsName);
    return names;
}

QFont MakeFont(const QString &name, double points, bool bold, bool italic, bool underline)
{
    // From the application's font, so that no size means its size.
    QFont font;
    font.setFamilies({name});
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QStringList UniqueFamilies(const QStringList &families)
{
    // Qt names a family that several foundries make "Family [Foundry]",
    // once for each; a name with the foundry would be stored as typed and
    // match no font elsewhere.
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]*\\]$"));
    QStringList names;
    QSet<QString> seen;
    for (const QString &family : families) {
        QString name = family;
        // "Family [A]" and "Family [B]" both become "Family"; seen then drops the second, while
        // names keeps the order.
        name.remove(foundry);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

QStringList ScreenFontNames()
{
    QStringList names = UniqueFamilies(QFontDatabase::families());
    for (const Substitution &s : Substitutions()) {
        const QString windowsName = QString::fromUtf16(s.windowsName);
        // The real Windows font is installed and already listed, so adding the name would double
        // it; case is ignored in the comparison.
        if (names.contains(windowsName, Qt::CaseInsensitive))
            continue;
        for (const QString &installed : s.installed) {
            // One installed substitute is enough, and the break keeps the name from being added
            // once per substitute. With none installed the name is left out.
            if (QFontDatabase::hasFamily(installed)) {
                names << windowsName;
                break;
            }
        }
    }
    return names;
}
