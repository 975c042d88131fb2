#pragma once

class QWidget;

// The Japanese input method of a box while it has the focus, as far as the
// desktop's input method lets Qt say so.
enum class ImeMode {
    On,   // the input method is offered (kana-kanji conversion)
    Off,  // plain Latin input
};

// For an editable combo box the hints go to its edit field too, which is
// what the input method asks. A masked box (a QLineEdit that does not echo
// plainly) never takes the input method, whatever mode is asked; call this
// after its echo mode is set, which resets what the box takes.
void SetImeMode(QWidget *box, ImeMode mode);
