/*
 * Asks for a password a second time in a modal dialog and returns what was typed. AskPasswordAgain
 * owns the dialog for the length of one call; OK and cancel end its exec loop through accept and
 * reject. Nothing here compares the text with the first entry, so that is left to the caller.
 */
#include "main/dialogs/passwordagain.h"

#include "controls/controls.h"
#include "controls/maskedbox.h"
#include "controls/vbcolor.h"
#include "desktop/center.h"
#include "desktop/fonts.h"
#include "desktop/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr std::uint32_t PaleGreen = 0x00C0FFC0;
}

PasswordAgain::PasswordAgain(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PasswordAgain"));
    setWindowTitle(PasswordAgainTitle);
    setModal(true);
    const QFont controlFont = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    setFont(controlFont);
    // As the settings window it belongs to.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VbColor(PaleGreen));
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(TwipsToPixels(4500, Axis::X), TwipsToPixels(1500, Axis::Y));

    Label1 = Place(new QLabel(PasswordAgainPrompt, this), "Label1", 120, 120, 4260, 255);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text1 = Place(new QLineEdit(this), "Text1", 120, 420, 4260, 375);
    Text1->setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    MaskBox(Text1);
    Label1->setBuddy(Text1);
    Command1 = Place(new QPushButton(QStringLiteral("OK"), this), "Command1", 1800, 960, 1215, 375);
    Command2 = Place(new QPushButton(QStringLiteral("取消"), this), "Command2", 3165, 960, 1215, 375);
    // Enter in the text box then presses OK.
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    Text1->setFocus();
}

std::optional<QString> AskPasswordAgain(QWidget *parent)
{
    // The dialog lives on the stack, so it must not get WA_DeleteOnClose as the other dialogs do;
    // Qt would then delete an object it does not own.
    PasswordAgain box(parent);
    CenterOnScreen(&box);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // An OK on an empty box returns an empty string, which is a different answer from nullopt. The
    // text is copied out before the dialog is destroyed.
    return box.Text1->text();
}
