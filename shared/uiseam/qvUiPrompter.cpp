/*
 * Shows the program's message boxes with Russian titles, runs dialogs modally and opens files in
 * the desktop's default application; standard() hands out one shared instance, made on its first
 * call.
 */
#include "qvUiPrompter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace qv {

void UiPrompter::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QStringLiteral("Ошибка"), text);
}

void UiPrompter::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("Информация"), text);
}

bool UiPrompter::question(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // With No as the default, Enter alone does not confirm; any result other than a Yes press,
    // closing the box included, returns false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void UiPrompter::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("Предупреждение"), text);
}

int UiPrompter::exec(QDialog &dialog) { return dialog.exec(); }

// False when the desktop could not open the local file.
bool UiPrompter::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

UiPrompter &UiPrompter::standard()
{
    static UiPrompter prompter;
    return prompter;
}

} // namespace qv
