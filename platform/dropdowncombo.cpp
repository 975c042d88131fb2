/*
 * An editable combo box that emits a signal just before its list opens, so that a directly
 * connected slot can still change the items.
 */
#include "platform/dropdowncombo.h"

DropDownComboBox::DropDownComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownComboBox::showPopup()
{
    emit aboutToDropDown();
    QComboBox::showPopup();
}
