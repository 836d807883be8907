/*
 * A modal dialog that lists the statements of a query log, with an icon that marks the ones with
 * an error. Each time the dialog is shown, Refresh rebuilds the list from the log. Each row stores
 * its log index in Qt::UserRole. Selecting a row puts the full statement in the SQL tab. When that
 * entry has an error, the error is shown as an HTML page in the Message tab and that tab comes to
 * the front.
 */
#include "fsqlmonitor.h"

#include "ferrormessage.h"
#include "querylog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

TfSqlMonitor::TfSqlMonitor(const TQueryLog &log, QWidget *parent) : QDialog(parent), m_log(log)
{
    setObjectName(QStringLiteral("fSqlMonitor"));
    setWindowTitle(QStringLiteral("SQL Monitor"));
    resize(600, 400);
    lvMonitor = new QTreeWidget(this);
    lvMonitor->setObjectName(QStringLiteral("lvMonitor"));
    lvMonitor->setRootIsDecorated(false);
    lvMonitor->setHeaderLabels({QStringLiteral("SQL"), QStringLiteral("Message")});
    lvMonitor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvMonitor->setSelectionMode(QAbstractItemView::SingleSelection);
    lvMonitor->header()->resizeSection(0, 420);
    pcMonitor = new QTabWidget(this);
    mmSQL = new QPlainTextEdit;
    mmSQL->setReadOnly(true);
    wbMessage = new QTextBrowser;
    wbMessage->setOpenLinks(false);
    // The Message tab starts with the page built from an empty text; links in it are not followed.
    wbMessage->setHtml(qv::browserPage(QString()));
    pcMonitor->addTab(mmSQL, QStringLiteral("SQL"));
    pcMonitor->addTab(wbMessage, QStringLiteral("Message"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvMonitor, 1);
    layout->addWidget(pcMonitor, 1);
    layout->addWidget(buttons);
    connect(lvMonitor, &QTreeWidget::itemSelectionChanged, this, &TfSqlMonitor::selectionChanged);
}

void TfSqlMonitor::showEvent(QShowEvent *event)
{
    Refresh();
    QDialog::showEvent(event);
}

void TfSqlMonitor::Refresh()
{
    lvMonitor->clear();
    // The critical-message icon marks an entry with an error text; the file icon marks the others.
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon okIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < m_log.Count(); ++i) {
        auto *item = new QTreeWidgetItem(lvMonitor);
        // One line in the list; the memo below shows the whole statement.
        item->setText(0, m_log.Query(i).simplified());
        item->setIcon(0, m_log.ErrorText(i).isEmpty() ? okIcon : errorIcon);
        // The row keeps the log index, so selectionChanged reads the entry from the log and not
        // from the row's shortened text.
        item->setData(0, Qt::UserRole, i);
    }
    mmSQL->clear();
    pcMonitor->setCurrentIndex(0);
}

void TfSqlMonitor::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = lvMonitor->selectedItems();
    if (selected.isEmpty()) {
        mmSQL->clear();
        return;
    }
    // An index outside the log's present count is ignored and the panes stay as they are.
    const int i = selected.first()->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= m_log.Count())
        return;
    mmSQL->setPlainText(m_log.Query(i));
    const QString error = m_log.ErrorText(i);
    if (!error.isEmpty()) {
        wbMessage->setHtml(qv::browserPage(error));
        pcMonitor->setCurrentIndex(1);
    } else {
        pcMonitor->setCurrentIndex(0);
    }
}
