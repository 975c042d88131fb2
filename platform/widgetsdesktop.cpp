#include "platform/widgetsdesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <unistd.h>

void WidgetsDesktop::ShowMessage(const QString &prompt, const QString &title)
{
    // Owned by the active window, so that a box raised while a window is
    // kept above all others still shows in front of it.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // On the heap: the owner may be destroyed while the box waits, and
    // takes its children with it.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok, owner);
    box->setObjectName(MessageBoxName);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box;
}

void WidgetsDesktop::EndProgram()
{
    std::fflush(nullptr);
    ::_exit(0);
}

void WidgetsDesktop::AfterLoad()
{
    if (afterLoad_)
        afterLoad_();
}

void WidgetsDesktop::MissingDirectory()
{
    if (missingDirectory_)
        missingDirectory_();
}
