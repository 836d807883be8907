#pragma once
// Every modal run and message box of the host goes through Dialogs, so that
// tests can play the user without a blocking event loop.

#include <QString>

class QDialog;
class QWidget;

namespace qv {

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // Shows the dialog modally; its result (QDialog::Accepted or Rejected).
    virtual int Exec(QDialog &dialog) = 0;
    // The application's error message box (OK only).
    virtual void Error(QWidget *parent, const QString &text) = 0;
    virtual void Information(QWidget *parent, const QString &text) = 0;
    // A Yes/No question; true for Yes. Without an answer given, No.
    virtual bool Question(QWidget *, const QString &) { return false; }
};

// The real windows.
class QtDialogs final : public Dialogs
{
public:
    int Exec(QDialog &dialog) override;
    void Error(QWidget *parent, const QString &text) override;
    void Information(QWidget *parent, const QString &text) override;
    bool Question(QWidget *parent, const QString &text) override;
};

} // namespace qv
