/*
 * Fills the tree's image list from an image rowset and maps an image id to its tree image index.
 */
#include "imagelist.h"

namespace qv {

bool ImageList::Load(const RowSource &rows, QString &error)
{
    RowColumns c;
    // The names are resolved in this order, so c[0] is the bitmap column and c[1] the id column.
    if (!c.resolve(rows, {"img16x16", "img_id"}, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        m_bitmaps.append(rows.value(r, c[0]).toByteArray());
        m_ids.append(rowInt(rows, r, c[1]));
    }
    return true;
}

qint64 ImageList::ImageIndex(qint64 imgId) const
{
    // For ids {7, 9}, id 9 gives 2; an unknown id gives indexOf's -1 plus 1, which is 0. A
    // repeated id maps to its first position.
    return m_ids.indexOf(imgId) + 1;
}

} // namespace qv
