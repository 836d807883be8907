#include "qvUiPrompter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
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
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void UiPrompter::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("Предупреждение"), text);
}

int UiPrompter::exec(QDialog &dialog) { return dialog.exec(); }

bool UiPrompter::openFile(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return openWithDesktop(path, m_opener);
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

bool openWithDesktop(const QString &path, const QString &opener)
{
    // Never waited for: xdg-open can take seconds to choose a program, and
    // some openers stay until the program closes. A failure after the start
    // (no program for the type) is the desktop's to show.
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({path});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

UiPrompter &UiPrompter::standard()
{
    static UiPrompter prompter;
    return prompter;
}

} // namespace qv
