#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The stored font names are those of a Japanese Windows desktop. Here they
// stand for the installed IPA fonts, which have the same metrics, while
// every stored name stays as it is. Call once at start, after the
// application object exists and before any window is made.
void InstallFontSubstitutions();

// The Windows names that InstallFontSubstitutions maps.
QStringList WindowsFontNames();

// A font by its stored name. points may be fractional (9.75, 14.25); a size
// that is not above 0 leaves the default size.
QFont MakeFont(const QString &name, double points, bool bold = false, bool italic = false,
               bool underline = false);

// Each family once, in the order given, without Qt's " [Foundry]" suffix.
QStringList UniqueFamilies(const QStringList &families);

// The installed font families, each once, then the Windows names that stand for one of
// them, so that a stored Windows name can be picked too.
QStringList ScreenFontNames();
