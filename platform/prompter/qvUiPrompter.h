#pragma once
// The one seam between every window of the program (host, shared dialogs,
// document forms, plug-ins, the report preview) and the things that block or
// leave the program: message boxes, questions, modal runs and handing a file
// to the desktop. Windows take a prompter from their creator; tests pass one
// that records and answers. It depends on Qt alone and sits in the platform
// layer, so that every layer, the platform's own windows included, takes it
// from below.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace qv {

class UiPrompter
{
public:
    UiPrompter();
    UiPrompter(const UiPrompter &other);
    UiPrompter &operator=(const UiPrompter &other);
    virtual ~UiPrompter();

    virtual void error(QWidget *parent, const QString &text);
    virtual void information(QWidget *parent, const QString &text);
    virtual void warning(QWidget *parent, const QString &text);
    // A question answered "Да" or "Нет" ("Нет" unless the user says otherwise); true for "Да".
    virtual bool question(QWidget *parent, const QString &text);
    // Runs the dialog modally; returns its result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog &dialog);
    // Hands a file to the desktop's program for its type and returns at once;
    // false when that could not start (on Linux: the opener is missing), so
    // that the caller can say where the file is without a wait. The opener
    // runs on beside the windows; when it ends without having shown the file
    // (on Linux: xdg-open's exit status), notShown is called on the window
    // thread, unless this prompter is gone by then.
    virtual bool openFile(const QString &path, std::function<void()> notShown = {});

    // The program openFile runs with the file on Linux (by name on PATH or by
    // its path): "xdg-open" unless set otherwise.
    void setDesktopOpener(const QString &program) { m_opener = program; }
    QString desktopOpener() const { return m_opener; }

    // f, called only while this prompter lives: for what a program started
    // from a window reports after the window (or a test's prompter) is gone.
    std::function<void()> whileAlive(std::function<void()> f) const;

    // The prompter that really shows and opens things; lives for the whole program.
    static UiPrompter &standard();

private:
    QString m_opener = QStringLiteral("xdg-open");
    // Tells this prompter from one made later at its address, when an opener
    // it started ends after it is gone.
    quint64 m_serial = 0;
};

// Starts opener (found on PATH) on path and returns without waiting for it: it
// runs on its own (some openers keep running until the program they started
// closes), outlives the window that asked and is not ended with the program.
// False when it is missing or fails to start. When it ends with a failure (no
// program for the type), failed is called on the thread that started it.
bool openWithDesktop(const QString &path, const QString &opener, std::function<void()> failed = {});

// Every outside program the system starts goes through here (the desktop's
// opener, the mail program's launcher): program (found on PATH, or a path)
// runs with arguments on its own, without a wait and not ended with the
// program. False when it is missing or fails to start; when it ends with a
// non-zero status or is killed, failed is called on the thread that started it.
bool startWatched(const QString &program, const QStringList &arguments, std::function<void()> failed = {});

} // namespace qv
