#pragma once

#include <QComboBox>

// A combo box with an edit field that says when its list is about to drop
// down, so the list can be filled afresh first. Its list drops down even
// when it holds no entry, as an empty list.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget *parent = nullptr);
    void showPopup() override;

signals:
    void aboutToDropDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RemoveBlankRow();

    bool blankRow_ = false;
};
