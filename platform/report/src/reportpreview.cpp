/*
 * A modal preview for a prepared report: it draws the current page into an image at the chosen
 * zoom, pages through the report, prints it, and exports it in the formats passed in or hands it
 * to a mail program. The constructor builds the toolbar and connects buttons to setPage, setZoom
 * or fitWidth, printAction and the export menu. Every change ends in showPage, which refreshes the
 * page label and button states and repaints. Printing, choosing a file and mailing go through the
 * std::function members printAction, askFileName and mailAction, all set in the constructor, and
 * messages go through m_prompter. Zoom is m_zoom plus the m_fitWidth mode: the first show switches
 * to fit-width when the page is wider than the window, and resizes refit while that mode holds.
 */
#include "qv/reportpreview.h"
#include "qvUiPrompter.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv::report {

namespace {
// Holds the menu caption, save-dialog filter and file suffix for one export format.
struct FormatInfo
{
    ExportFormat format;
    const char *caption;
    const char *filter;
    const char *suffix;
};
const FormatInfo kFormats[] = {
    {ExportFormat::Pdf, "Файл PDF", "PDF (*.pdf)", "pdf"},
    {ExportFormat::Excel, "Таблица Excel", "Excel (*.xlsx)", "xlsx"},
    {ExportFormat::Rtf, "Документ RTF", "RTF (*.rtf)", "rtf"},
    {ExportFormat::Html, "Страница HTML", "HTML (*.html)", "html"},
    {ExportFormat::Jpeg, "Рисунок JPEG", "JPEG (*.jpg)", "jpg"},
    {ExportFormat::Mail, "Отправить по e-mail", "PDF (*.pdf)", "pdf"},
    {ExportFormat::Text, "Текстовый файл", "Текст (*.txt)", "txt"},
    {ExportFormat::Xml, "Таблица XML", "XML (*.xml)", "xml"},
};
// Looks a format up in kFormats by linear search; a format missing from the table gets the first
// (PDF) entry.
const FormatInfo &infoOf(ExportFormat f)
{
    for (const FormatInfo &i : kFormats)
        if (i.format == f)
            return i;
    return kFormats[0];
}
} // namespace

// A null prompter falls back to the standard one. The export menu lists only the formats passed
// in, in their order, so an empty list gives an empty menu.
ReportPreview::ReportPreview(PreparedReport report, QWidget *parent, qv::UiPrompter *prompter,
                             std::vector<ExportFormat> formats)
    : QDialog(parent), m_report(std::move(report)), m_prompter(prompter ? prompter : &qv::UiPrompter::standard()),
      m_formats(std::move(formats))
{
    setWindowTitle(m_report.name.isEmpty() ? QStringLiteral("Просмотр") : QStringLiteral("Просмотр - ") + m_report.name);
    resize(1000, 760);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto tool = [this, bar](const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        bar->addWidget(b);
        return b;
    };
    btPrint = tool(QStringLiteral("Печать"), QStringLiteral("Печать"));
    btExport = tool(QStringLiteral("Экспорт"), QStringLiteral("Экспорт"));
    btExport->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btExport);
    for (const ExportFormat fmt : m_formats) {
        menu->addAction(QString::fromUtf8(infoOf(fmt).caption), this, [this, fmt] {
            if (fmt == ExportFormat::Mail) {
                sendByMail();
                return;
            }
            // If askFileName is unset or the dialog is cancelled, the path is empty and nothing is
            // exported.
            const QString path = askFileName ? askFileName(fmt) : QString();
            if (!path.isEmpty())
                exportTo(fmt, path);
        });
    }
    btExport->setMenu(menu);
    bar->addSpacing(12);
    cbZoom = new QComboBox(this);
    // Each item carries its factor as data, for example 125 gives 1.25. The fit-width item carries
    // 0, which the index handler treats as fit width.
    for (int z : {50, 75, 100, 125, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    cbZoom->addItem(QStringLiteral("По ширине"), 0.0); // the page as wide as the window
    // Index 2 is the 100% entry. It is set before the index handler is connected, so no handler
    // runs here.
    cbZoom->setCurrentIndex(2);
    bar->addWidget(cbZoom);
    bar->addSpacing(12);
    btFirst = tool(QStringLiteral("|<"), QStringLiteral("Первая страница"));
    btPrior = tool(QStringLiteral("<"), QStringLiteral("Предыдущая страница"));
    lbPage = new QLabel(this);
    bar->addWidget(lbPage);
    btNext = tool(QStringLiteral(">"), QStringLiteral("Следующая страница"));
    btLast = tool(QStringLiteral(">|"), QStringLiteral("Последняя страница"));
    bar->addStretch();
    auto *close = tool(QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    root->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes over this label, which shows the rendered page as a pixmap.
    pageView = new QLabel;
    m_scroll->setWidget(pageView);
    root->addWidget(m_scroll, 1);

    connect(btFirst, &QToolButton::clicked, this, [this] { setPage(0); });
    // setPage clamps its argument, so stepping past either end only stays on the end page.
    connect(btPrior, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(btNext, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(btLast, &QToolButton::clicked, this, [this] { setPage(pageCount() - 1); });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        const double z = cbZoom->itemData(i).toDouble();
        if (z > 0) {
            setZoom(z);
        } else {
            fitWidth();
        }
    });
    connect(btPrint, &QToolButton::clicked, this, [this] {
        if (printAction)
            printAction();
    });

    // The attachment folder is looked up once, and every mail from this preview writes there.
    mailFolder = attachmentFolder();
    askFileName = [this](ExportFormat f) -> QString {
        const FormatInfo &i = infoOf(f);
        return QFileDialog::getSaveFileName(this, QString::fromUtf8(i.caption), defaultFileName(f), QString::fromUtf8(i.filter));
    };
    mailAction = [](const QString &subject, const QString &file, std::function<void()> failed) {
        return openMailWithAttachment(subject, file, std::move(failed));
    };
    // The printer's page size comes from the first page, in millimetres. Pages of other sizes
    // print on that size.
    printAction = [this] {
        QPrinter printer(QPrinter::HighResolution);
        if (!m_report.pages.empty())
            printer.setPageSize(QPageSize(m_report.pages.front().size, QPageSize::Millimeter));
        QPrintDialog dlg(&printer, this);
        if (m_prompter->exec(dlg) == QDialog::Accepted)
            printTo(printer);
    };
    // The first render uses the combo's 100% default; showEvent may switch to fit-width
    // afterwards.
    showPage();
}

QString ReportPreview::defaultFileName(ExportFormat format) const
{
    QString base = m_report.name.isEmpty() ? QStringLiteral("report") : m_report.name;
    // Characters that file systems reject become underscores, for example "Акт 1/2" becomes "Акт
    // 1_2".
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    return QDir::home().filePath(base + '.' + QString::fromLatin1(infoOf(format).suffix));
}

void ReportPreview::setPage(int page)
{
    // The upper bound max(0, n-1) keeps the range valid with no pages, where m_page becomes 0.
    // With 5 pages, setPage(7) gives 4.
    m_page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    showPage();
}

void ReportPreview::setZoom(double zoom)
{
    m_fitWidth = false;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    showPage();
}

double ReportPreview::pageWidthAt(double zoom) const
{
    // Converts millimetres to screen pixels at 96 dpi, about 3.78 px per mm, using the current
    // page. A 210 mm page at zoom 1 is about 794 px wide.
    return m_report.pages.empty() ? 0.0 : m_report.pages[size_t(m_page)].size.width() * 96.0 / 25.4 * zoom;
}

int ReportPreview::roomForPage() const
{
    // The scroll area less its frame and a vertical scroll bar (a page is
    // taller than the window), with a little air at the sides.
    return m_scroll->width() - 2 * m_scroll->frameWidth() - m_scroll->verticalScrollBar()->sizeHint().width() - 8;
}

void ReportPreview::fitWidth()
{
    m_fitWidth = true;
    {
        // Blocking signals keeps this index change from re-entering the zoom handler, which would
        // call fitWidth again.
        const QSignalBlocker quiet(cbZoom);
        cbZoom->setCurrentIndex(cbZoom->count() - 1);
    }
    // With no pages or no room yet, m_zoom is left as it is. Fit mode stays on, so a later resize
    // tries again.
    if (m_report.pages.empty() || roomForPage() <= 0)
        return;
    // For example, 900 px of room and a 297 mm page (about 1122.5 px at zoom 1) give a zoom of
    // about 0.80.
    m_zoom = std::clamp(roomForPage() / pageWidthAt(1.0), 0.1, 8.0);
    showPage();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The automatic zoom choice happens only on the first show, so later shows keep the user's
    // choice.
    if (m_zoomChosen)
        return;
    m_zoomChosen = true;
    // A page wider than the window at 100 % (a landscape one) opens as wide as
    // the window, its right edge in view.
    if (layout())
        layout()->activate();
    // This runs after the layout was activated above, so the scroll area has its shown width
    // rather than its pre-layout one.
    if (pageWidthAt(1.0) > roomForPage())
        fitWidth();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only fit mode follows the window size; a chosen percentage stays the same across resizes.
    if (m_fitWidth)
        fitWidth();
}

void ReportPreview::showPage()
{
    const int n = pageCount();
    // Pages are shown numbered from 1, while m_page counts from 0.
    lbPage->setText(n == 0 ? QStringLiteral("Нет страниц") : QStringLiteral("Лист %1 из %2").arg(m_page + 1).arg(n));
    btFirst->setEnabled(m_page > 0);
    btPrior->setEnabled(m_page > 0);
    btNext->setEnabled(m_page + 1 < n);
    btLast->setEnabled(m_page + 1 < n);
    btPrint->setEnabled(n > 0);
    btExport->setEnabled(n > 0);
    if (n == 0) {
        pageView->clear();
        return;
    }
    const PreparedPage &p = m_report.pages[size_t(m_page)];
    const double dpm = 96.0 / 25.4 * m_zoom;
    // The pixel size is millimetres times pixels per millimetre, rounded. An A4 page at 100% gives
    // about 794 × 1123.
    QImage img(int(std::lround(p.size.width() * dpm)), int(std::lround(p.size.height() * dpm)), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderPage(painter, p, dpm);
    }
    // The painter's scope closed above, so painting is finished before the image becomes a pixmap.
    pageView->setPixmap(QPixmap::fromImage(img));
    pageView->resize(img.size());
}

void ReportPreview::printTo(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_prompter->error(this, QStringLiteral("Не удалось начать печать"));
        return;
    }
    // Printer dots per millimetre come from its resolution, for example 1200 dpi gives about 47.2.
    const double dpm = printer.resolution() / 25.4;
    for (size_t i = 0; i < m_report.pages.size(); ++i) {
        // A new sheet starts only between pages, so no blank page comes first or last.
        if (i > 0)
            printer.newPage();
        renderPage(painter, m_report.pages[i], dpm);
    }
    painter.end();
}

bool ReportPreview::exportTo(ExportFormat format, const QString &path)
{
    QString error;
    bool ok = false;
    switch (format) {
    case ExportFormat::Pdf:
        ok = exportPdf(m_report, path, &error);
        break;
    case ExportFormat::Excel:
        ok = exportExcel(m_report, path, &error);
        break;
    case ExportFormat::Rtf:
        ok = exportRtf(m_report, path, &error);
        break;
    case ExportFormat::Html:
        ok = exportHtml(m_report, path, &error);
        break;
    case ExportFormat::Jpeg:
        ok = exportJpeg(m_report, path, 150, nullptr, &error);
        break;
    case ExportFormat::Text:
        ok = exportText(m_report, path, &error);
        break;
    case ExportFormat::Xml:
        ok = exportXml(m_report, path, &error);
        break;
    // Mail returns straight away, because sendByMail reports its own errors and a second message
    // would repeat them.
    case ExportFormat::Mail:
        return sendByMail();
    }
    if (!ok)
        m_prompter->error(this, error);
    return ok;
}

bool ReportPreview::sendByMail()
{
    QString error;
    const QString path = writeAttachment(m_report, mailFolder, &error);
    if (path.isEmpty()) {
        m_prompter->error(this, error);
        return false;
    }
    // The file stays where it is (the attachments' cleanup takes it after days),
    // so the clerk can attach it by hand when no mail program takes it: at once
    // when none starts, or when the one started ends with a failure (the window
    // is free meanwhile; the message comes even when the preview is closed).
    const QString notSent = QStringLiteral("Почтовая программа не ответила. Файл для отправки сохранен: %1")
                                .arg(QDir::toNativeSeparators(path));
    // The callback can outlive the dialog. The QPointer turns null when the preview is destroyed,
    // and the prompter is copied rather than read through this.
    const QPointer<ReportPreview> self(this);
    qv::UiPrompter *prompter = m_prompter;
    const std::function<void()> failed = m_prompter->whileAlive([self, prompter, notSent] {
        prompter->information(self.data(), notSent);
    });
    // Without a mailAction, or when it returns false, no mail program started, so the file's
    // location is shown at once. The result is still true because the attachment was written.
    if (!(mailAction && mailAction(m_report.name, path, failed)))
        m_prompter->information(this, notSent);
    return true;
}

bool openMailWithAttachment(const QString &subject, const QString &file, std::function<void()> failed)
{
    // Starts xdg-email with the subject and attachment arguments and passes failed on to
    // startWatched.
    return qv::startWatched(QStringLiteral("xdg-email"), mailArguments(subject, file), std::move(failed));
}

void showPreview(const PreparedReport &report, QWidget *parent, qv::UiPrompter *prompter,
                 std::vector<ExportFormat> formats)
{
    // The dialog lives on the stack with its own copy of the report. The prompter chosen here
    // follows the same fallback as the constructor.
    ReportPreview dlg(report, parent, prompter, std::move(formats));
    (prompter ? *prompter : qv::UiPrompter::standard()).exec(dlg);
}

} // namespace qv::report
