/*
 * Lists a sheet's cells as "row,column=value" lines twice, once through FreeXL directly and once
 * from the reader's Sheet, in matching text forms. expectSameCells() then compares the two lists
 * line by line. Both lists leave out empty cells and cell types they do not print. FreeXL's list
 * walks rows, then columns, so the lists line up only when the reader's stored rows and cells come
 * in that same ascending order.
 */
#pragma once
// Test support: a sheet's cells as FreeXL itself reads them, and as the
// reader gave them, one "row,column=value" line a cell, to compare the two.

#include "qv/xlsreader.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <freexl.h>

namespace qvtest {

inline QStringList freexlCells(const QString &file, int sheet)
{
    QStringList cells;
    const void *h = nullptr;
    // A file FreeXL cannot open yields the single line "not opened", which no reader list holds,
    // so the comparison fails instead of passing on two empty lists.
    if (freexl_open(QFile::encodeName(file).constData(), &h) != FREEXL_OK)
        return {QStringLiteral("not opened")};
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_select_active_worksheet(h, static_cast<unsigned short>(sheet));
    freexl_worksheet_dimensions(h, &rows, &columns);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                continue;
            const QString at = QStringLiteral("%1,%2=").arg(r).arg(c);
            // Integers print plainly and doubles with 17 digits, e.g. 0.1 as 0.10000000000000001,
            // so readings that differ in a double's last bit still differ as text; an integer 7
            // and the reader's 7.0 both give "7".
            if (v.type == FREEXL_CELL_INT)
                cells << at + QString::number(v.value.int_value);
            else if (v.type == FREEXL_CELL_DOUBLE)
                cells << at + QString::number(v.value.double_value, 'g', 17);
            else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                cells << at + QString::fromUtf8(v.value.text_value);
            else if (v.type == FREEXL_CELL_DATE)
                cells << at + QString::fromLatin1(v.value.text_value);
            else if (v.type == FREEXL_CELL_DATETIME)
                cells << at + QString::fromLatin1(v.value.text_value).replace(u' ', u'T');
        }
    }
    freexl_close(h);
    return cells;
}

inline QStringList readerCells(const qv::xls::Sheet &s)
{
    using qv::xls::CellType;
    QStringList cells;
    for (const qv::xls::Sheet::StoredRow &row : s.stored) {
        for (const qv::xls::Sheet::StoredCell &c : row.cells) {
            const QString at = QStringLiteral("%1,%2=").arg(row.row).arg(c.column);
            // A date at midnight prints as the date alone and any other as date, T and time,
            // matching FreeXL's date and datetime texts once its space becomes T.
            if (c.cell.type == CellType::Number)
                cells << at + QString::number(c.cell.number, 'g', 17);
            else if (c.cell.type == CellType::Text)
                cells << at + c.cell.text;
            else if (c.cell.type == CellType::Date)
                cells << at
                             + (c.cell.date.time() == QTime(0, 0) ? c.cell.date.date().toString(Qt::ISODate)
                                                                  : c.cell.date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        }
    }
    return cells;
}

// The two readings alike, or the first cell where they part.
inline void expectSameCells(const QStringList &read, const QStringList &freexl)
{
    // Sizes are compared without stopping, so a missing cell is reported and the walk below still
    // names the first differing line within the shorter list.
    EXPECT_EQ(read.size(), freexl.size());
    for (qsizetype i = 0; i < std::min(read.size(), freexl.size()); ++i) {
        if (read[i] != freexl[i]) {
            ADD_FAILURE() << "read " << read[i].toStdString() << ", FreeXL " << freexl[i].toStdString();
            return;
        }
    }
}

} // namespace qvtest
