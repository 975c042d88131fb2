/*
 * Masks a line edit through a proxy style that answers two style hints and passes the others on,
 * then turns on password echo and switches the input method off.
 */
#include "controls/maskedbox.h"

#include "desktop/inputmethod.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

class MaskStyle final : public QProxyStyle {
public:
    explicit MaskStyle(QChar mask) : mask_(mask) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar mask_;
};

} // namespace

void MaskBox(QLineEdit *box, QChar mask)
{
    // Each box gets a style of its own, so the mask set here touches no other box.
    auto *style = new MaskStyle(mask);
    style->setParent(box);  // a widget does not own its style
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    SetImeMode(box, ImeMode::Off);
}
