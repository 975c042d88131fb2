#pragma once

#include <QChar>

class QLineEdit;

// Makes box a masked text box: every character shows as mask at once (no
// last character left readable for a moment), and the Japanese input method
// is never used in it.
void MaskBox(QLineEdit *box, QChar mask = u'*');
