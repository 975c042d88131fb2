#include "desktop/inputmethod.h"

#include <QComboBox>
#include <QInputMethodQueryEvent>
#include <QLineEdit>

namespace {

constexpr Qt::InputMethodHints LatinHints = Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;

bool IsMasked(const QWidget *box)
{
    const auto *edit = qobject_cast<const QLineEdit *>(box);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

// Qt asks a line edit whether it takes the input method by ImEnabled, which
// a password box answers with yes; this answers no while the box masks.
class MaskedBoxGuard final : public QObject {
public:
    explicit MaskedBoxGuard(QObject *box) : QObject(box) { setObjectName(Name); }
    static constexpr const char *Name = "MaskedBoxGuard";

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethodQuery || !IsMasked(static_cast<QWidget *>(watched)))
            return false;
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        const auto *box = static_cast<QWidget *>(watched);
        const auto queries = static_cast<unsigned>(query->queries().toInt());
        for (int bit = 0; bit < 32; ++bit) {
            const auto one = static_cast<Qt::InputMethodQuery>(queries & (1u << bit));
            if (one)
                query->setValue(one, one == Qt::ImEnabled ? QVariant(false) : box->inputMethodQuery(one));
        }
        query->accept();
        return true;
    }
};

void Apply(QWidget *box, ImeMode mode)
{
    Qt::InputMethodHints hints = box->inputMethodHints();
    // Qt has no hint that asks for native input; leaving the Latin hints
    // off lets the input method convert, and the user's own switch decides.
    if (mode == ImeMode::On)
        hints &= ~LatinHints;
    else
        hints |= Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
    box->setInputMethodHints(hints);
    // Qt leaves the input method on for a password box; a read-only box
    // keeps what Qt gave it.
    if (IsMasked(box))
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (qobject_cast<QLineEdit *>(box)
        && !box->findChild<QObject *>(QLatin1String(MaskedBoxGuard::Name), Qt::FindDirectChildrenOnly))
        box->installEventFilter(new MaskedBoxGuard(box));
}

} // namespace

void SetImeMode(QWidget *box, ImeMode mode)
{
    Apply(box, mode);
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        Apply(combo->lineEdit(), mode);
}
