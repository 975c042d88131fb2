#pragma once

#include <QByteArray>
#include <QHash>

#include <vector>

class WebSnapshot;
struct WebPieces;

// The board's one page: the table of the snapshot's rows (so it reads even
// before its script runs), its style and its script inline, nothing from
// elsewhere. nonce marks the page's own style and script as the only ones
// the browser may run (the page's Content-Security-Policy). With a
// messageToken (--allow-messages) the script offers the 伝言 form on each
// row and sends the token with it; without, the page only reads.
QByteArray BuildBoardPage(const WebSnapshot &snapshot, const QByteArray &nonce, const QByteArray &messageToken = {});
// The same page in three pieces: what comes before the table's rows, the
// rows (the row set's bytes, shared by the pages of the snapshot sent
// meanwhile), what comes after.
WebPieces BoardPagePieces(const WebSnapshot &snapshot, const QByteArray &nonce, const QByteArray &messageToken = {});

// The Content-Security-Policy of the page for nonce.
QByteArray PagePolicy(const QByteArray &nonce);
// ... and of everything else the server answers.
inline constexpr char PlainPolicy[] = "default-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// A fresh nonce: 18 random bytes, base64.
QByteArray NewNonce();

// Replaces each @NAME@ of the template with its value, in one pass over
// the template only, so that a value holding "@NAME@" stays as it is.
// Unknown names stay too.
QByteArray ExpandTemplate(const QByteArray &text, const QHash<QByteArray, QByteArray> &values);
// The same as pieces: the template's text between the names is not copied
// (text must outlive them), each value is shared.
std::vector<QByteArray> ExpandPieces(const QByteArray &text, const QHash<QByteArray, QByteArray> &values);
