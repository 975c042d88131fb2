/*
 * Finds a control's text from a plain QWidget pointer by trying one widget class after another
 * with qobject_cast; a null pointer or any other kind of widget gives an empty string.
 */
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

// What a control shows the user as its caption or text.
inline QString ControlText(const QWidget *control)
{
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    return QString();
}
