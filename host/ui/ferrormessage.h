#pragma once
// The error window: a data gate's HTML error text and, on its own page, the
// statement that caused it.

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

namespace qv {
class UiPrompter;
// The blank page both browsers start from; an error text becomes its body.
QString browserPage(const QString &bodyHtml);
} // namespace qv

class TfErrorMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TfErrorMessage(QWidget *parent = nullptr);

    // Fills the window; the page "SQL выражение" only when sql is not empty.
    void SetError(const QString &html, const QString &sql);

    QTabWidget *pcError = nullptr;
    QTextBrowser *wbMessage = nullptr;
    QPlainTextEdit *mmSQL = nullptr;
};

namespace qv {

// One error window for the whole run, made on first use.
class ErrorWindow
{
public:
    explicit ErrorWindow(UiPrompter &dialogs) : m_dialogs(dialogs) {}
    ~ErrorWindow();
    void Show(const QString &html, const QString &sql);
    TfErrorMessage *Window() const { return m_window.get(); }

private:
    UiPrompter &m_dialogs;
    std::unique_ptr<TfErrorMessage> m_window; // a top-level window, made on first use
};

} // namespace qv
