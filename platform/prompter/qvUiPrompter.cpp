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
    return openWithDesktop(path, QStringLiteral("xdg-open"), kDesktopOpenWaitMs);
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

bool openWithDesktop(const QString &path, const QString &opener, int waitMs)
{
    // QDesktopServices::openUrl answers true as soon as xdg-open starts, even
    // when it then finds no program ("no method available"): its exit status
    // is what tells.
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return false;
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(waitMs)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(waitMs)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Still running: a program has the file; the process goes when it ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

UiPrompter &UiPrompter::standard()
{
    static UiPrompter prompter;
    return prompter;
}

} // namespace qv
