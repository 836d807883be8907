#pragma once
// Writing prepared pages to files: PDF, HTML, RTF, JPEG pages and an Excel
// workbook, and an e-mail message that carries a PDF. Every writer returns
// false with a Russian message in *error when the file could not be written.

#include "qv/report.h"

#include <QStringList>

namespace qv::report {

enum class ExportFormat { Pdf, Excel, Rtf, Html, Jpeg, Mail };

bool exportPdf(const PreparedReport &report, const QString &path, QString *error);
// One page per section, texts at their places.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error);
bool exportRtf(const PreparedReport &report, const QString &path, QString *error);
// One image per page: the first at path, the next ones as "<name>_2.jpg", ...; the
// files written go to *written.
bool exportJpeg(const PreparedReport &report, const QString &path, int dpi, QStringList *written, QString *error);
// The texts on a grid of cells: one row per line of text, one column per left edge.
bool exportExcel(const PreparedReport &report, const QString &path, QString *error);

// The pieces of the Excel sheet, for tests and for writers of other grids.
struct SheetCell
{
    int row = 0;
    int column = 0;
    QString text;
};
std::vector<SheetCell> sheetCells(const PreparedReport &report);

// A mailto: link whose body names the attached PDF; mail programs are not
// allowed to attach files through such a link, so the user attaches it.
QString mailtoLink(const QString &subject, const QString &pdfPath);

// The RTF text of the report (exportRtf writes it out).
QByteArray rtfText(const PreparedReport &report);
QByteArray htmlText(const PreparedReport &report);

} // namespace qv::report
