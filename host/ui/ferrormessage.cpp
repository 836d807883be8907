/*
 * Builds the error window and the wrapper that reuses it. browserPage wraps an error body in a
 * fixed styled HTML page. TfErrorMessage shows that page on one tab and the statement on another.
 * ErrorWindow creates the window on its first Show and runs it modally through the prompter each
 * time.
 */
#include "ferrormessage.h"

#include "qvUiPrompter.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qv {

QString browserPage(const QString &bodyHtml)
{
    // bodyHtml is inserted unescaped between the fixed head and closing tags, so it must already
    // be HTML; an empty body gives the blank page.
    return QStringLiteral("<html>\r\n <head>\r\n   <meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=windows-1251\">\r\n   <title></title>\r\n     <style>\r\n       p  {font: 8pt "
                          "MS Sans Serif}\r\n       td {font: 8pt MS Sans Serif}\r\n     </style>\r\n  "
                          "<head>\r\n<body margin=\"5\" style=\"border-style: none\">")
           + bodyHtml + QStringLiteral("</body>\r\n</html>");
}

ErrorWindow::~ErrorWindow() = default;

void ErrorWindow::Show(const QString &html, const QString &sql)
{
    // Created lazily and kept, so later errors reuse the same window object.
    if (!m_window)
        m_window = std::make_unique<TfErrorMessage>();
    m_window->SetError(html, sql);
    // The result is not used; the window only informs and closes.
    m_dialogs.exec(*m_window);
}

} // namespace qv

TfErrorMessage::TfErrorMessage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fErrorMessage"));
    setWindowTitle(QStringLiteral("Ошибка приложения"));
    resize(401, 257);
    pcError = new QTabWidget(this);
    wbMessage = new QTextBrowser;
    wbMessage->setObjectName(QStringLiteral("wbMessage"));
    // Links are not followed, so clicking one does not replace the error text.
    wbMessage->setOpenLinks(false);
    wbMessage->setHtml(qv::browserPage(QString()));
    mmSQL = new QPlainTextEdit;
    mmSQL->setObjectName(QStringLiteral("mmSQL"));
    mmSQL->setReadOnly(true);
    pcError->addTab(wbMessage, QStringLiteral("Сообщение об ошибке"));
    pcError->addTab(mmSQL, QStringLiteral("SQL выражение"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcError);
    layout->addWidget(buttons);
}

void TfErrorMessage::SetError(const QString &html, const QString &sql)
{
    wbMessage->setHtml(qv::browserPage(html));
    mmSQL->setPlainText(sql);
    // Index 1 is the SQL tab, added second; it is hidden when there is no statement.
    pcError->setTabVisible(1, !sql.isEmpty());
    // Switches back to the message tab, in case the previous error left the SQL tab current.
    pcError->setCurrentIndex(0);
}
