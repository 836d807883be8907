#pragma once
// The two readers of an .xlsx worksheet part and of the shared-string table:
// QXmlStreamReader's, which answers for every part (values or a message), and
// the quick one over QuickXmlReader, which reads the common part several times
// faster and gives up on anything else, leaving it to the first.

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

// The texts of a shared-string table through QXmlStreamReader; false with the message.
bool readSharedStringsStreamed(QIODevice &in, QStringList *shared, QString *error);

// The same texts, read quickly; false when it gave up (the table holding more
// than maxTexts among the reasons), and then the streamed reading decides.
bool readSharedStringsQuickly(QIODevice &in, int maxTexts, QStringList *shared);

} // namespace qv::xls::detail
