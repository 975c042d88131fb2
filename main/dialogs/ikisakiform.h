#pragma once

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

// The destination list editor: one box for each of the thirty entries of
// the destination list file.
class ikisakiform : public QWidget {
    Q_OBJECT
public:
    // Shows the one editor, opening it when it is not open; an open one
    // only comes to the front and keeps its edits.
    static ikisakiform *ShowWindow();
    // The open editor, or null.
    static ikisakiform *Open();

    // Centres the editor and fills the boxes from the list file.
    void Load();

    // "保存＆終了": the thirty boxes into the list file, then closes. An
    // entry the file cannot hold as it is, or a file that could not be
    // written, has been reported, and the editor stays open with the edits.
    void Save();

    std::array<QLineEdit *, 30> Text1;
    QPushButton *Command2;
    QPushButton *Command1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ikisakiform();
};
