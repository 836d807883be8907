/*
 * Shows message boxes, asks yes-or-no questions, runs dialogs modally and hands files to the
 * desktop, each through a virtual method a subclass can replace. A registry maps each living
 * prompter to a serial from one counter, so a callback wrapped by whileAlive runs only while the
 * prompter that wrapped it exists. On Unix other than macOS, openFile goes through startWatched,
 * which reports a failed exit later; elsewhere QDesktopServices opens the file.
 */
#include "qvUiPrompter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include <map>

namespace qv {

namespace {

// The prompters alive now, each with its serial number.
QMutex livingMutex;
// A function-local static, so the map exists before any static prompter registers in it; every
// access holds livingMutex.
std::map<const UiPrompter *, quint64> &living()
{
    static std::map<const UiPrompter *, quint64> prompters;
    return prompters;
}

// Each prompter takes the next serial. For example, a prompter with serial 3 is destroyed and a
// new one at the same address gets serial 4, so a callback holding serial 3 stays silent.
quint64 born(const UiPrompter *prompter)
{
    static quint64 serial = 0;
    QMutexLocker lock(&livingMutex);
    living()[prompter] = ++serial;
    return serial;
}

bool alive(const UiPrompter *prompter, quint64 serial)
{
    QMutexLocker lock(&livingMutex);
    const auto it = living().find(prompter);
    return it != living().end() && it->second == serial;
}

} // namespace

UiPrompter::UiPrompter() : m_serial(born(this)) {}

UiPrompter::UiPrompter(const UiPrompter &other) : m_opener(other.m_opener), m_serial(born(this)) {}

// Only the opener is copied; the serial stays this object's own, as it identifies what this
// address registered.
UiPrompter &UiPrompter::operator=(const UiPrompter &other)
{
    m_opener = other.m_opener;
    return *this;
}

// After this erase, every whileAlive callback of this prompter does nothing.
UiPrompter::~UiPrompter()
{
    QMutexLocker lock(&livingMutex);
    living().erase(this);
}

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
    // With No as the default, Enter alone declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void UiPrompter::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("Предупреждение"), text);
}

int UiPrompter::exec(QDialog &dialog) { return dialog.exec(); }

std::function<void()> UiPrompter::whileAlive(std::function<void()> f) const
{
    // An empty function stays empty, so startWatched's check for a callback still sees none.
    if (!f)
        return {};
    // The pointer is only a lookup key and is never dereferenced; the serial decides whether f
    // runs.
    return [self = this, serial = m_serial, f = std::move(f)] {
        if (alive(self, serial))
            f();
    };
}

bool UiPrompter::openFile(const QString &path, std::function<void()> notShown)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return openWithDesktop(path, m_opener, whileAlive(std::move(notShown)));
#else
    Q_UNUSED(notShown)
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

bool openWithDesktop(const QString &path, const QString &opener, std::function<void()> failed)
{
    return startWatched(opener, {path}, std::move(failed));
}

bool startWatched(const QString &program, const QStringList &arguments, std::function<void()> failed)
{
    // Never waited for: xdg-open can take seconds to choose a program, and
    // some launchers stay until the program closes. Its end is watched, as
    // only its exit status tells that no program took the file. The process
    // has no parent and deletes itself when it ends: no window's end, nor the
    // program's, ends the launcher (or the program it runs).
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    auto *process = new QProcess;
    process->setProgram(found);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed = std::move(failed)](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // A crash or a non-zero exit code counts as failure; the callback is
                         // optional.
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed();
                     });
    process->start();
    // A process that fails to start emits no finished signal, so it is deleted here.
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

UiPrompter &UiPrompter::standard()
{
    static UiPrompter prompter;
    return prompter;
}

} // namespace qv
