#pragma once
// Writing prepared pages to files: PDF, HTML, RTF, plain text, JPEG pages, an
// Excel workbook and an XML spreadsheet, and a new e-mail message that carries
// a PDF. Every writer returns false with a Russian message in *error when the
// file could not be written.

#include "qv/report.h"

#include <QStringList>

#include <optional>

namespace qv::report {

enum class ExportFormat { Pdf, Excel, Rtf, Html, Jpeg, Mail, Text, Xml };

// What a preview offers, in menu order. The reports: PDF, Excel, RTF, HTML, JPEG
// and e-mail; the documents (load orders, receiving acts): text, HTML, Excel,
// XML, RTF, PDF and e-mail.
std::vector<ExportFormat> reportExportFormats();
std::vector<ExportFormat> documentExportFormats();

// drawn: when given, what the painter drew (see renderPage).
bool exportPdf(const PreparedReport &report, const QString &path, QString *error,
               std::vector<DrawnText> *drawn = nullptr);
// One page per section, texts at their places.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error);
bool exportRtf(const PreparedReport &report, const QString &path, QString *error);
// One image per page: the first at path, the next ones as "<name>_2.jpg", ...; the
// files written go to *written.
bool exportJpeg(const PreparedReport &report, const QString &path, int dpi, QStringList *written, QString *error);
// The texts on a grid of cells: one row per line of text, one column per left edge.
bool exportExcel(const PreparedReport &report, const QString &path, QString *error);
// The same cells as an XML spreadsheet (the Excel 2003 XML format).
bool exportXml(const PreparedReport &report, const QString &path, QString *error);
// Each page as lines of plain text (UTF-8), the texts at their columns, pages
// separated by a form feed.
bool exportText(const PreparedReport &report, const QString &path, QString *error);

// The pieces of the Excel sheet, for tests and for writers of other grids.
struct SheetCell
{
    int row = 0;
    int column = 0;
    QString text;
    // The form's field is a number (PreparedText::number); two texts sharing
    // a cell make a text.
    bool number = false;
};
std::vector<SheetCell> sheetCells(const PreparedReport &report);
// A number cell's value (SheetCell::number) when its text is a plain decimal
// as the forms print numbers:
// an optional minus, digits (in groups of three after blanks, or not grouped,
// no leading zero), and a fraction after decimalPoint; no more digits than a
// double holds exactly. Any other text ("52E3", "nan", "12/1", "007") stays a
// text, so a workbook never holds a mark turned into a number, nor NaN or infinity.
std::optional<double> cellNumber(const QString &text, QChar decimalPoint = u'.');
// What a workbook holds for the cell: its number when its field is a number
// and its text reads as one (cellNumber); nothing (a text cell) otherwise.
std::optional<double> cellValue(const SheetCell &cell, QChar decimalPoint = u'.');

// Where e-mail attachments are written: the user's own folder in the cache
// folder (~/.cache/qvhost/attachments).
QString attachmentFolder();
// Writes the report as a PDF to attach to a message, in folder: the folder is
// made when missing, closed to other users (0700) and refused when it is a link
// or another user's; the file gets a new name after the report's ("name.pdf",
// "name (2).pdf", ...), is created with mode 0600 and never through a link or
// over an existing file. Attachments older than two days are removed. Returns
// the file's path; "" with *error when it could not be written.
QString writeAttachment(const PreparedReport &report, const QString &folder, QString *error);

// A new message in the desktop's mail program with the file attached, through
// xdg-email (xdg-utils): its arguments (openMailWithAttachment in
// reportpreview.h starts it).
QStringList mailArguments(const QString &subject, const QString &file);

// The RTF text of the report (exportRtf writes it out).
QByteArray rtfText(const PreparedReport &report);
QByteArray htmlText(const PreparedReport &report);
QByteArray plainText(const PreparedReport &report);
QByteArray xmlSpreadsheet(const PreparedReport &report);

} // namespace qv::report
