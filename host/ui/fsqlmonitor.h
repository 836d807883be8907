#pragma once
// The SQL monitor: the statements of the query log, each with its error text.

#include <QDialog>

class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class TQueryLog;

class TfSqlMonitor : public QDialog
{
    Q_OBJECT
public:
    // log must outlive the window.
    explicit TfSqlMonitor(const TQueryLog &log, QWidget *parent = nullptr);

    // Takes the log's entries as they are now; the list stays as it is while
    // the window is open.
    void Refresh();

    QTreeWidget *lvMonitor = nullptr;
    QTabWidget *pcMonitor = nullptr;
    QPlainTextEdit *mmSQL = nullptr;
    QTextBrowser *wbMessage = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectionChanged();

    const TQueryLog &m_log;
};
