#pragma once

class QCheckBox;

// A check box's value as the board stores it: 0 not checked, 1 checked,
// 2 shaded.
int CheckValue(const QCheckBox *box);
void SetCheckValue(QCheckBox *box, int value);
