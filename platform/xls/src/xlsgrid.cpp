// The sizes Excel 97 sheets declare, read from the checked compound file
// before FreeXL opens it: FreeXL allocates every sheet's whole grid (rows times columns, as
// the sheet's DIMENSIONS record says) when the book opens, so a 14 KB file of
// sheets that declare IV65536 takes gigabytes. This reads only the headers of
// the records.

#include "compoundfile_p.h"
#include "xlsxsheet_p.h"

#include <QFile>
#include <QtEndian>

namespace qv::xls::detail {

FileCheck xlsSheetGrids(const QString &path, QList<XlsGrid> *grids, QByteArray *workbook,
                        const std::function<bool()> &interrupted)
{
    grids->clear();
    QFile f(path);
    // Unbuffered: each read asks the file, so one shortened meanwhile fails
    // at the first read past its new end.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FileCheck::Refused;
    // The stream FreeXL will read, and only when the file is sound.
    QByteArray stream;
    bool found = false;
    const FileCheck check = checkedWorkbookStream(f, f.size(), &stream, &found, interrupted);
    if (check != FileCheck::Sound)
        return check;
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    for (qsizetype at = 0, n = 1; at + 4 <= stream.size(); ++n) {
        if (n % 65536 == 0 && interrupted && interrupted())
            return FileCheck::Interrupted;
        const quint16 type = qFromLittleEndian<quint16>(p + at);
        const quint16 length = qFromLittleEndian<quint16>(p + at + 2);
        const uchar *body = p + at + 4;
        if (at + 4 + length > stream.size())
            break;
        if (type == 0x0200 && length >= 14) // BIFF8: rows as 32 bits
            grids->append({qFromLittleEndian<quint32>(body + 4), qFromLittleEndian<quint16>(body + 10)});
        else if ((type == 0x0200 || type == 0x0000) && length >= 8) // BIFF2 to BIFF5
            grids->append({qFromLittleEndian<quint16>(body + 2), qFromLittleEndian<quint16>(body + 6)});
        at += 4 + length;
    }
    if (workbook)
        *workbook = std::move(stream);
    return FileCheck::Sound;
}

} // namespace qv::xls::detail
