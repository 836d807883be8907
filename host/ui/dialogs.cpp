/*
 * Real implementations of Dialogs: each call blocks in Qt's modal loop, and every message box is
 * titled with the application's name.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace qv {

int QtDialogs::Exec(QDialog &dialog)
{
    return dialog.exec();
}

void QtDialogs::Error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

void QtDialogs::Information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

bool QtDialogs::Question(QWidget *parent, const QString &text)
{
    // True only for the Yes button; any other answer returns false.
    return QMessageBox::question(parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace qv
