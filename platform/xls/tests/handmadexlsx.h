#pragma once
// Test support: workbooks put together part by part with minizip, for what the
// writer cannot make: several sheets, inline texts, error cells, damaged parts,
// and parts that unpack to far more than they take in the file.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>
#include <zlib.h>

namespace qvtest {

using ZipParts = QList<QPair<QString, QByteArray>>;

// One part made of head, chunk repeated times and tail. It is deflated once
// per piece, so a gigabyte of it costs the test a few milliseconds.
struct RepeatedPart
{
    QString name;
    QByteArray head;
    QByteArray chunk;
    qint64 times = 0;
    QByteArray tail;
};

namespace detail {

// Deflates input onto out, ending with flush (Z_FULL_FLUSH leaves a byte-aligned
// piece that no later piece refers back to, so it may be repeated).
inline bool deflatePiece(z_stream &zs, const QByteArray &input, int flush, QByteArray *out)
{
    out->clear();
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    zs.avail_in = uInt(input.size());
    char buffer[1 << 16];
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        out->append(buffer, qsizetype(sizeof buffer - zs.avail_out));
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return true;
}

inline bool writeRepeated(zipFile z, const RepeatedPart &part)
{
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray head, chunk, tail;
    const bool packed = deflatePiece(zs, part.head, Z_FULL_FLUSH, &head) && deflatePiece(zs, part.chunk, Z_FULL_FLUSH, &chunk)
                        && deflatePiece(zs, part.tail, Z_FINISH, &tail);
    deflateEnd(&zs);
    if (!packed)
        return false;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(part.head.constData()), uInt(part.head.size()));
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef *>(part.chunk.constData()), uInt(part.chunk.size()));
    for (qint64 i = 0; i < part.times; ++i)
        crc = crc32_combine(crc, chunkCrc, z_off_t(part.chunk.size()));
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(part.tail.constData()), uInt(part.tail.size())),
                        z_off_t(part.tail.size()));
    const quint64 size = quint64(part.head.size()) + quint64(part.chunk.size()) * quint64(part.times) + quint64(part.tail.size());
    zip_fileinfo info{};
    if (zipOpenNewFileInZip2_64(z, part.name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                1, 1) != ZIP_OK)
        return false;
    bool ok = zipWriteInFileInZip(z, head.constData(), unsigned(head.size())) == ZIP_OK;
    for (qint64 i = 0; ok && i < part.times; ++i)
        ok = zipWriteInFileInZip(z, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(z, tail.constData(), unsigned(tail.size())) == ZIP_OK;
    return zipCloseFileInZipRaw64(z, size, crc) == ZIP_OK && ok;
}

} // namespace detail

// A zip of the given parts (and of the repeated ones after them).
inline bool writeZip(const QString &path, const ZipParts &parts, const QList<RepeatedPart> &repeated = {})
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    bool ok = true;
    for (const auto &[name, data] : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(z, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(z, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(z) == ZIP_OK;
    }
    for (const RepeatedPart &part : repeated)
        ok = ok && detail::writeRepeated(z, part);
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// The parts around one worksheet "Лист1" (xl/worksheets/sheet1.xml), without the sheet itself.
inline ZipParts oneSheetFrame()
{
    return {
        {QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>")},
        {QStringLiteral("xl/workbook.xml"),
         QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)")},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
</Relationships>)")},
    };
}

inline const QByteArray &sheetHead()
{
    static const QByteArray head = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    return head;
}
inline const QByteArray &sheetTail()
{
    static const QByteArray tail = "</sheetData></worksheet>";
    return tail;
}

// A 1 MB workbook whose sheet unpacks to about 1,000 MiB of blanks.
inline bool writeBlankBomb(const QString &path)
{
    return writeZip(path, oneSheetFrame(),
                    {{QStringLiteral("xl/worksheets/sheet1.xml"),
                      sheetHead() + R"(<row r="1"><c r="A1" t="inlineStr"><is><t>IDW1</t></is></c></row>)",
                      QByteArray(1 << 20, ' '), 1000, sheetTail()}});
}

} // namespace qvtest
