#include "controls/dropdowncombo.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStandardItemModel>

DropDownComboBox::DropDownComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownComboBox::showPopup()
{
    emit aboutToDropDown();
    if (count() == 0) {
        // Qt drops nothing down for an empty box: one blank row that cannot
        // be picked stands in for the empty list while it is open.
        const QString text = currentText();
        addItem(QString());
        if (auto *items = qobject_cast<QStandardItemModel *>(model()))
            items->item(0)->setFlags(Qt::NoItemFlags);
        setCurrentIndex(-1);
        setEditText(text);
        blankRow_ = true;
        // The list closes by Esc, a click outside or a pick; each hides it.
        view()->window()->installEventFilter(this);
    }
    QComboBox::showPopup();
}

bool DropDownComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == view()->window())
        RemoveBlankRow();
    return QComboBox::eventFilter(watched, event);
}

void DropDownComboBox::RemoveBlankRow()
{
    if (!blankRow_)
        return;
    blankRow_ = false;
    const QString text = currentText();
    removeItem(0);
    setCurrentIndex(-1);
    setEditText(text);
}
