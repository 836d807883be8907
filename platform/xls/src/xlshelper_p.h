#pragma once
// The reading of a workbook the quick reader does not take (Excel 5 and 95
// books, encrypted ones, ones past its bounds): FreeXL reads it in a helper
// program of its own (qvxlshelper), never in this process, since it trusts
// the lengths a file gives it. The helper runs under limits of memory and
// time and is killed when the caller stops waiting; its answer is parsed
// strictly, and anything else it does (a crash, a limit, an exit status, an
// answer that does not parse) reads as a damaged file.

#include "qv/xlsreader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::xls::detail {

struct HelperLimits
{
    qint64 memoryBytes = qint64(300) << 20;
    int milliseconds = 5000;
    // A book the grid check lets through writes some tens of megabytes.
    qint64 answerBytes = qint64(128) << 20;
};

enum class HelperRun { Answered, Missing, Failed, Interrupted };

// The helper's program: the one named by Reader::setHelperProgram, else
// "qvxlshelper" in this library's own folder (the host's and the plug-ins').
QString xlsHelperProgram();
void setXlsHelperProgram(const QString &program);

// Runs the helper on the file and waits for it, asking interrupted() every
// few milliseconds; the helper is gone, and reaped, when this returns.
// Answered: *answer holds what it wrote, its exit status 0.
HelperRun runXlsHelper(const QString &program, const QString &path, const HelperLimits &limits,
                       const std::function<bool()> &interrupted, QByteArray *answer);

// A parsed answer: the sheet names and where each sheet's cells start.
struct HelperBook
{
    QByteArray answer;
    int failure = 0; // FreeXL's code when it did not open the book
    QStringList names;
    struct Section
    {
        qsizetype at = 0; // the first cell's line
        qint64 rows = 0;
        qint64 columns = 0;
    };
    QList<Section> sheets;
};

// False when the answer is not exactly what the helper writes.
bool parseHelperBook(QByteArray answer, HelperBook *book);

enum class HelperSheet { Read, TooManyCells, Interrupted };

// The cells of one sheet (an index of names) of a parsed answer.
HelperSheet readHelperSheet(const HelperBook &book, int index, int maxCells, Sheet *out,
                            const std::function<bool()> &interrupted);

// FreeXL's code in Russian, for "Не удалось открыть книгу Excel ...: ...".
QString freexlMessage(int code);

} // namespace qv::xls::detail
