#pragma once
// The preview window of a prepared report: pages with zoom and navigation,
// printing, and export to the formats of reportexport.h that its caller offers.

#include "qv/reportexport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QPrinter;

namespace qv {
class UiPrompter;
}

namespace qv::report {

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // prompter: null for the standard one; not owned. formats: the export menu.
    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr, qv::UiPrompter *prompter = nullptr,
                           std::vector<ExportFormat> formats = reportExportFormats());

    const std::vector<ExportFormat> &exportFormats() const { return m_formats; }

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0: the page at its real size on a 96 dpi screen
    // The page as wide as the window (and again when the window is resized, until
    // another zoom is chosen). A page wider than the window opens so.
    void fitWidth();

    // The export the menu runs; false with a message shown when it failed. For
    // e-mail, path is not used: the PDF goes to a new file in mailFolder.
    bool exportTo(ExportFormat format, const QString &path);
    // Writes the PDF attachment (writeAttachment) and opens a new message with it.
    bool sendByMail();
    // Where attachments are written: attachmentFolder() unless a test says otherwise.
    QString mailFolder;
    // Prints every page on the printer as it is set up.
    void printTo(QPrinter &printer);

    // Asks where to write an export ("" cancels); tests replace it.
    std::function<QString(ExportFormat)> askFileName;
    // Opens the printer dialog and prints; tests replace it.
    std::function<void()> printAction;
    // Opens a new message with the file attached and returns at once; false
    // when no mail program could start; failed is called later when the one
    // started ends without a message (openMailWithAttachment). Tests replace it.
    std::function<bool(const QString &subject, const QString &file, std::function<void()> failed)> mailAction;

    QToolButton *btFirst;
    QToolButton *btPrior;
    QToolButton *btNext;
    QToolButton *btLast;
    QComboBox *cbZoom;
    QLabel *lbPage;
    QToolButton *btPrint;
    QToolButton *btExport;
    QLabel *pageView;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage();
    double pageWidthAt(double zoom) const; // pixels
    int roomForPage() const;               // pixels across the scroll area
    QString defaultFileName(ExportFormat format) const;

    PreparedReport m_report;
    qv::UiPrompter *m_prompter;
    std::vector<ExportFormat> m_formats;
    QScrollArea *m_scroll;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_fitWidth = false;   // the zoom follows the window's width
    bool m_zoomChosen = false; // the opening zoom has been chosen
};

// A new message in the desktop's mail program with file attached: xdg-email
// started without a wait and watched (qv::startWatched). False when it is
// missing or cannot start; when it ends with a failure (no mail program: exit
// status 3), failed is called on the window thread.
bool openMailWithAttachment(const QString &subject, const QString &file, std::function<void()> failed = {});

// Shows the report modally through the prompter (null: the standard one).
void showPreview(const PreparedReport &report, QWidget *parent = nullptr, qv::UiPrompter *prompter = nullptr,
                 std::vector<ExportFormat> formats = reportExportFormats());

} // namespace qv::report
