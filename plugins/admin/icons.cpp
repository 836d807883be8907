/*
 * Keeps one process-wide list of 16-pixel icons read from the image table, and builds the
 * statement and picture parameters that write one image row back. IconStore holds two parallel
 * lists, pictures and keys, whose position 0 is a transparent placeholder with no key, so real
 * icons start at position 1. loadImages fills both lists from the dataset cdsImages, and addImage
 * and replaceImage keep them in step with that dataset's current row. saveIcon sends
 * imageStatement with imageParams and, for a row that has no key yet, reads the new key back into
 * the row.
 */
#include "icons.h"

#include "doceditor.h"

#include <QBuffer>

namespace admin {

using qv::ClientDataSet;

// Column layout of the image table: loadImages loads the reply into these fields, and
// imageStatement and imageParams read a row of this shape by the same names.
QList<qv::Field> imageFields()
{
    return {qv::Field(QStringLiteral("img_id"), qv::FieldType::Integer),
            qv::Field(QStringLiteral("img16x16"), qv::FieldType::Blob),
            qv::Field(QStringLiteral("img24x24"), qv::FieldType::Blob),
            qv::Field(QStringLiteral("img32x32"), qv::FieldType::Blob),
            qv::Field(QStringLiteral("imgGroupp"), qv::FieldType::String, 32),
            qv::Field(QStringLiteral("imgDescr"), qv::FieldType::String, 255)};
}

// Seeds position 0 so that indexOf can search from 1 and a failed lookup (-1) stays apart from the
// placeholder; loadImages treats a count of two or more as already loaded.
IconStore::IconStore()
{
    // The one picture the list holds before anything is loaded.
    QImage stored(16, 16, QImage::Format_ARGB32);
    stored.fill(Qt::transparent);
    m_icons << stored;
    m_keys << QVariant();
}

IconStore &IconStore::instance()
{
    // A function-local static, built on the first call and then shared by every caller for the
    // rest of the process.
    static IconStore store;
    return store;
}

QImage IconStore::masked(const QByteArray &bitmap)
{
    // fromData detects the format from the bytes; an empty or unreadable array gives a null image,
    // handled just below.
    QImage image = QImage::fromData(bitmap);
    if (image.isNull()) {
        // A picture that does not read shows as nothing, never as whatever
        // the fresh image's memory held.
        QImage empty(16, 16, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    // Converted to ARGB32 so that each scanline can be walked as an array of QRgb words whose
    // alpha byte can be cleared.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    // The key colour is the bottom-left pixel, and only the low 24 bits are compared, so alpha is
    // ignored: with a white corner, every white pixel anywhere in the picture becomes 0, fully
    // transparent.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = 0;
    }
    // Held at the size of its slot: a large picture kept whole would cost its
    // full memory and a conversion at every paint of the icon grid and the tree.
    if (image.width() > kIconSize || image.height() > kIconSize)
        image = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool IconStore::loadImages(IFolder *folder)
{
    // The folder is stored even when the icons are already held, so folder() always returns the
    // latest caller's folder.
    m_folder = folder;
    // Two or more entries means a load has already succeeded; holding only the placeholder means a
    // failed load is tried again on the next call.
    if (m_icons.size() >= 2)
        return true;
    Link link;
    link.attach(folder);
    // Without a catalog there is no database to name in the statement, so the call fails before
    // anything is sent.
    const QString cat = link.catalog();
    if (cat.isEmpty())
        return false;
    ClientDataSet reply;
    if (!link.open(QStringLiteral("exec ") + cat + QStringLiteral(".dbo.qvImages_list"), &reply))
        return false;
    // Closed first so the reply replaces whatever the dataset held; the load only counts when it
    // ends in Browse state.
    cdsImages.close();
    if (!qv::loadIntoFields(cdsImages, imageFields(), reply.packet()) ||
        cdsImages.state() != qv::DataSetState::Browse)
        return false;
    // Both lists are cut back to the placeholder before the refill, so keys and pictures keep
    // matching positions.
    m_keys.clear();
    m_keys << QVariant();
    m_icons = m_icons.mid(0, 1);
    // Rows are appended in dataset order: keys 7 then 3 land at positions 1 and 2.
    for (cdsImages.first(); !cdsImages.eof(); cdsImages.next())
        addImage();
    // Leaves the cursor on the first row, where a caller reading cdsImages expects it.
    cdsImages.first();
    return true;
}

void IconStore::addImage()
{
    m_icons << masked(cdsImages.value(u"img16x16").toByteArray());
    m_keys << cdsImages.value(u"img_id");
}

void IconStore::replaceImage()
{
    // The placeholder at 0 is never overwritten and an unknown key (-1) changes nothing; the key
    // list is left as it is.
    const int at = indexOf(cdsImages.value(u"img_id"));
    if (at > 0)
        m_icons[at] = masked(cdsImages.value(u"img16x16").toByteArray());
}

int IconStore::indexOf(const QVariant &key) const
{
    // A key without a value never matches, stored keys without a value are skipped, and keys are
    // compared as integers.
    if (qv::hasNoValue(key))
        return -1;
    for (int i = 1; i < m_keys.size(); ++i)
        if (!qv::hasNoValue(m_keys[i]) && m_keys[i].toInt() == key.toInt())
            return i;
    return -1;
}

QString imageStatement(const QString &catalog, const ClientDataSet &row)
{
    // Both texts go inline through quoted(); a null group becomes '' and O'Neil becomes 'O''Neil'.
    const QString group = quoted(row.value(u"imgGroupp").toString());
    const QString descr = quoted(row.value(u"imgDescr").toString());
    // A row with no img_id is new and becomes an insert; any other row becomes an update by that
    // key. The pictures are never inlined but bound as :img16, :img24 and :img32.
    if (row.isNull(row.fieldIndex(u"img_id")))
        return QStringLiteral("insert into ") + catalog +
               QStringLiteral(".dbo.qvImages (img16x16, img24x24, img32x32, imgGroupp, imgDescr) ") +
               QStringLiteral("values (:img16, :img24, :img32, ") + group + QStringLiteral(", ") + descr +
               QStringLiteral(")");
    return QStringLiteral("update ") + catalog + QStringLiteral(".dbo.qvImages set ") +
           QStringLiteral("img16x16 = :img16, img24x24 = :img24, img32x32 = :img32, ") + QStringLiteral("imgGroupp = ") +
           group + QStringLiteral(", ") + QStringLiteral("imgDescr = ") + descr + QStringLiteral(" where img_id = ") +
           row.value(u"img_id").toString();
}

QVariantList imageParams(const ClientDataSet &row)
{
    QVariantList values;
    const QByteArray small = row.value(u"img16x16").toByteArray();
    // The small picture is always sent as a byte array, an empty one when absent, never as null.
    values << QVariant(small.isNull() ? QByteArray("") : small);
    if (row.isNull(row.fieldIndex(u"img24x24"))) {
        values << QVariant();
    } else {
        // The middle picture goes as the picture box holds it: written again as a bitmap file.
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        // An unreadable source gives a null image whose save fails, leaving bmp empty.
        QImage::fromData(row.value(u"img24x24").toByteArray()).save(&buffer, "BMP");
        values << QVariant(bmp);
    }
    // The large picture is sent unchanged; a null field stays null.
    if (row.isNull(row.fieldIndex(u"img32x32")))
        values << QVariant();
    else
        values << QVariant(row.value(u"img32x32").toByteArray());
    // The order matches kImageParamNames: img16, img24, img32.
    return values;
}

bool saveIcon(const Link &link, ClientDataSet &row)
{
    const QString cat = link.catalog();
    // No catalog means no statement can be built, so nothing is sent and the post is abandoned.
    if (cat.isEmpty())
        return false;
    if (!link.execParams(imageStatement(cat, row), kImageParamNames, imageParams(row)))
        return false;
    // Only a new row asks for its key, and only after the write succeeded, read on the same link
    // right after the insert.
    if (row.isNull(row.fieldIndex(u"img_id"))) {
        ClientDataSet buffer;
        if (!link.open(QStringLiteral("select @@identity"), &buffer) || buffer.recordCount() < 1)
            return false;
        buffer.first();
        // Writing the key into the row makes the next save of this row an update rather than a
        // second insert.
        row.setValue(u"img_id", buffer.value(0).toInt());
    }
    return true;
}

} // namespace admin
