#pragma once
// Test support: the cells, merges and column widths of the first worksheet of an
// .xlsx, read back with the unzip program.

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv::test {

struct XlsxCell
{
    QString value;   // shared strings resolved; numbers as stored
    QString type;    // the t attribute: "s", "b", "" for a number
    int style = 0;   // the s attribute
};

struct XlsxSheet
{
    bool ok = false;
    QString error;
    QMap<QString, XlsxCell> cells;   // "A1" -> cell (cells without value included)
    QStringList merges;              // "A1:B2", in file order
    QMap<int, double> columnWidths;  // 1-based column -> width
    QString stylesXml;               // xl/styles.xml as it stands
    QStringList numberFormats;       // formatCode of every custom number format

    QString value(const QString &ref) const { return cells.value(ref).value; }
};

bool isZipFile(const QString &path);
bool unzipAvailable();
XlsxSheet readXlsx(const QString &path);

} // namespace qv::test
