#pragma once
// The one seam between every window of the program (host, shared dialogs,
// document forms, plug-ins, the report preview) and the things that block or
// leave the program: message boxes, questions, modal runs and handing a file
// to the desktop. Windows take a prompter from their creator; tests pass one
// that records and answers. It depends on Qt alone and sits in the platform
// layer, so that every layer, the platform's own windows included, takes it
// from below.

#include <QString>

class QDialog;
class QWidget;

namespace qv {

class UiPrompter
{
public:
    virtual ~UiPrompter() = default;

    virtual void error(QWidget *parent, const QString &text);
    virtual void information(QWidget *parent, const QString &text);
    virtual void warning(QWidget *parent, const QString &text);
    // A question answered "Да" or "Нет" ("Нет" unless the user says otherwise); true for "Да".
    virtual bool question(QWidget *parent, const QString &text);
    // Runs the dialog modally; returns its result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog &dialog);
    // Opens a file with the desktop's program for its type; false when none
    // did (on Linux: xdg-open is missing or ends with a failure).
    virtual bool openFile(const QString &path);

    // The prompter that really shows and opens things; lives for the whole program.
    static UiPrompter &standard();
};

// How long openFile waits for xdg-open to tell whether a program took the file.
inline constexpr int kDesktopOpenWaitMs = 10000;

// Runs opener (found on PATH) on path and waits up to waitMs for its exit
// status: false when it is missing, fails to start or exits with a failure;
// true when it succeeds or is still running then.
bool openWithDesktop(const QString &path, const QString &opener, int waitMs);

} // namespace qv
