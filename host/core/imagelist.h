#pragma once
// The images of the folder tree as the start-up loads them: the img_id of each
// image row in load order with its bitmap bytes. Decoding the bitmaps is left
// to the window side (see treeimage.h), so this part needs no Gui.

#include "rowsource.h"

#include <QByteArray>
#include <QList>

namespace qv {

class ImageList
{
public:
    // "qvImages_list": img_id and the BLOB img16x16 of each row.
    bool Load(const RowSource &rows, QString &error);

    // The tree image index of an image id: its position plus 1; 0 (the
    // designed image) when the id is unknown.
    qint64 ImageIndex(qint64 imgId) const;

    const QList<qint64> &Ids() const { return m_ids; }
    // Bitmap bytes in load order (index i has tree image index i + 1).
    const QList<QByteArray> &Bitmaps() const { return m_bitmaps; }

private:
    QList<qint64> m_ids;
    QList<QByteArray> m_bitmaps;
};

} // namespace qv
