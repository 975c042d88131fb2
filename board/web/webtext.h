#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Text from status files on its way into the page and the JSON. A file can
// hold anything, so every text is escaped where it lands.

// Control characters in caret notation (^A for U+0001, ^[ for ESC, ^? for
// DEL): shown, not obeyed, and readable in any font (the control pictures
// U+2400… are missing from the fonts of many a tablet).
QString VisibleText(QStringView text);

// UTF-8 for an HTML text node or a quoted attribute value: & < > " ' as
// references, control characters in caret notation.
void AppendHtmlText(QByteArray &out, QStringView text);
QByteArray HtmlText(QStringView text);

// A JSON string with its quotes: " \ and control characters escaped, and
// < > & U+2028 U+2029 too, so the text stays inert wherever the JSON goes
// (a script block, a line-based event stream). Lone surrogates become
// U+FFFD: the output is always valid UTF-8.
void AppendJsonString(QByteArray &out, QStringView text);
QByteArray JsonString(QStringView text);
