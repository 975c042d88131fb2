#pragma once

#include <QCheckBox>

// A check box's value as the board stores it: 0 not checked, 1 checked,
// 2 shaded.
int CheckValue(const QCheckBox *box);
void SetCheckValue(QCheckBox *box, int value);

// A check box that the program may shade (value 2) but a person's click or
// Space only ever checks or unchecks; a shaded box becomes checked.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};
