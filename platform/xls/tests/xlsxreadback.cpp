/*
 * Reads back the first worksheet of an .xlsx by running the external `unzip -p` for each entry and
 * parsing the XML with `QXmlStreamReader`. Shared strings are collected first, so that cells of
 * type `"s"` can be turned from an index into text. Custom number format codes are taken from the
 * styles. The sheet XML then yields cells, values, merges and column widths. `ok` is set only when
 * the sheet entry was extracted and parsed without error.
 */
#include "xlsxreadback.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace qv::test {

namespace {

// `unzip -p` writes the entry to stdout. `ok` holds only for a normal exit with code 0 within 30
// seconds, and the output is returned regardless, so callers must check `ok`.
QByteArray unzipEntry(const QString &path, const QString &entry, bool *ok)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

} // namespace

bool isZipFile(const QString &path)
{
    QFile f(path);
    // Only the first four bytes are compared with the zip signature, so a truncated archive still
    // passes.
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

bool unzipAvailable()
{
    // Looks `unzip` up on the PATH without running it.
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

XlsxSheet readXlsx(const QString &path)
{
    XlsxSheet sheet;
    bool ok = false;
    const QByteArray sheetXml = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &ok);
    if (!ok) {
        sheet.error = QStringLiteral("no sheet1.xml in ") + path;
        return sheet;
    }
    QStringList shared;
    // A missing shared strings entry is no error: `shared` then stays empty.
    const QByteArray sharedXml = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"), &ok);
    if (ok) {
        QXmlStreamReader x(sharedXml);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    // `ok` is not checked here: missing styles give an empty string and no formats.
    sheet.stylesXml = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/styles.xml"), &ok));
    {
        QXmlStreamReader x(sheet.stylesXml);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                sheet.numberFormats << x.attributes().value(QLatin1StringView("formatCode")).toString();
        }
    }
    QXmlStreamReader x(sheetXml);
    // `ref` carries the last `c` reference, so the `v` that follows is attached to that cell.
    QString ref;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == u"c") {
            ref = a.value(QLatin1StringView("r")).toString();
            XlsxCell cell;
            cell.type = a.value(QLatin1StringView("t")).toString();
            // A missing `s` attribute reads as style 0.
            cell.style = a.value(QLatin1StringView("s")).toInt();
            sheet.cells.insert(ref, cell);
        } else if (x.name() == u"v") {
            QString v = x.readElementText();
            XlsxCell &cell = sheet.cells[ref];
            if (cell.type == u"s")
                v = shared.value(v.toInt());
            cell.value = v;
        } else if (x.name() == u"mergeCell") {
            sheet.merges << a.value(QLatin1StringView("ref")).toString();
        } else if (x.name() == u"col") {
            const int min = a.value(QLatin1StringView("min")).toInt();
            const int max = a.value(QLatin1StringView("max")).toInt();
            // One `col` element covers the one-based range min..max, and each column in it gets
            // the same width.
            for (int c = min; c <= max; ++c)
                sheet.columnWidths.insert(c, a.value(QLatin1StringView("width")).toDouble());
        }
    }
    // Only the sheet parse is checked for errors; faults in shared strings or styles go
    // unreported.
    if (x.hasError()) {
        sheet.error = x.errorString();
        return sheet;
    }
    sheet.ok = true;
    return sheet;
}

} // namespace qv::test
