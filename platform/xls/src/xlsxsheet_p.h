#pragma once
// The two readers of an .xlsx worksheet part: QXmlStreamReader's, which
// answers for every part (values or a message), and the quick one over
// QuickXmlReader, which reads the common part several times faster and gives
// up on anything else, leaving it to the first.

#include "qv/xlsreader.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::xls::detail {

// What a workbook's sheets are read against.
struct XlsxBook
{
    QString path;
    bool date1904 = false;
    QStringList names;
    QStringList parts; // worksheet part of each name
    QStringList shared;
    QList<bool> dateStyle; // per cellXfs index
};

// Column letters of a cell reference ("AB12") as a 0-based index; -1 when none.
int columnOfRef(QStringView ref);

// The cells of a worksheet part through QXmlStreamReader; false with the
// message (naming sheetName, or partName for an XML error).
bool readSheetStreamed(QIODevice &in, const XlsxBook &book, const QString &sheetName, const QString &partName,
                       int maxCells, Sheet *out, QString *error);

// The same cells, read quickly; false when it gave up on the part (out is
// then left empty), whatever the reason: the streamed reading gives the verdict.
bool readSheetQuickly(QIODevice &in, const XlsxBook &book, int maxCells, Sheet *out);

} // namespace qv::xls::detail
