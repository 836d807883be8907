#pragma once
// The quick reader of an Excel 97 (BIFF8) workbook stream: the sheets' cells
// read from the stream the compound-file check handed back, in one pass and
// without FreeXL, which reads every cell of every sheet into a grid of its own
// as it opens a book and counts each date's days one by one. It reads the
// cells of a common book (texts, numbers, dates, booleans, error values, and
// formulas as the value they were last calculated to, as the .xlsx reader
// reads them). A BIFF8 stream it finds damaged is refused; what it declines
// (older BIFF versions, encrypted books, books past its bounds) is left to
// FreeXL, in a helper process.

#include "qv/xlsreader.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace qv::xls::detail {

struct BiffBook
{
    QByteArray stream;
    bool date1904 = false;
    QStringList names;      // worksheets in workbook order
    QList<quint32> offsets; // where each one's records start in the stream
    QStringList shared;
    QList<bool> dateStyle; // per cell format (XF)
};

// GaveUp: the stream is damaged. Declined: a shape this does not read.
enum class BiffRead { Read, GaveUp, Declined, TooManyCells, Interrupted };

// The workbook's globals: its sheets, shared texts and formats. Declined for
// a stream that is not BIFF8, an encrypted one, one past a bound; GaveUp for
// a damaged one.
BiffRead readBiffBook(QByteArray stream, BiffBook *book, const std::function<bool()> &interrupted);

// The cells of one worksheet; TooManyCells past maxCells stored cells,
// Declined for a text past a cell's bound, GaveUp where it is damaged.
BiffRead readBiffSheet(const BiffBook &book, int index, int maxCells, Sheet *out, const std::function<bool()> &interrupted);

} // namespace qv::xls::detail
