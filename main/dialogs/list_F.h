#pragma once

#include <QString>
#include <QWidget>

class DirectoryList;
class DriveList;
class QPushButton;

// The shared-directory picker: the user walks to a directory, and "OK"
// hands it to the settings window's box. Nothing is saved here.
class list_F : public QWidget {
    Q_OBJECT
public:
    // Shows the one picker, opening it when it is not open; an open one
    // only comes to the front.
    static list_F *ShowWindow();
    // The open picker, or null.
    static list_F *Open();

    // Where the picker starts for the text of the settings window's box: that
    // directory when there is one, else the process's current directory.
    static QString StartDirectory(const QString &boxText);

    // Centres the picker and sets both lists to the start directory.
    void Load();

    // "OK": the open directory into the settings window's box, opening that
    // window again when it has been closed; then the picker closes.
    void HandOver();

    DirectoryList *Dir1;
    DriveList *Drive1;
    QPushButton *CANCEL;
    QPushButton *OK;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    list_F();
};
