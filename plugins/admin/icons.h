#pragma once
// The icon list the administration windows share, and the rules of the icon
// editor: what it sends when a row of the image table is posted. No window.

#include "adminsql.h"

#include <QImage>
#include <QList>

namespace admin {

// One per loaded library: the 16-pixel icons of the image table and their keys.
class IconStore
{
public:
    IconStore();
    static IconStore &instance();

    // Remembers the folder; loads the icons once (while fewer than two are held).
    bool loadImages(IFolder *folder);
    void addImage();     // the current cdsImages row, appended
    void replaceImage(); // the current cdsImages row, over its own position
    // Position of an image key in the list; -1 for an unknown key.
    int indexOf(const QVariant &key) const;
    int count() const { return int(m_icons.size()); }
    const QImage &icon(int index) const { return m_icons[index]; }
    IFolder *folder() const { return m_folder; }

    qv::ClientDataSet cdsImages;

    // A bitmap with the colour of its bottom-left pixel made transparent,
    // scaled down to the icon size when it is larger (proportions kept).
    static QImage masked(const QByteArray &bitmap);
    static constexpr int kIconSize = 16;

private:
    QList<QImage> m_icons;
    QList<QVariant> m_keys;
    IFolder *m_folder = nullptr;
};

QList<qv::Field> imageFields();

// The statement that writes the current row of an image dataset, and its three
// picture parameters ("img16;img24;img32").
QString imageStatement(const QString &catalog, const qv::ClientDataSet &row);
QVariantList imageParams(const qv::ClientDataSet &row);
inline const QString kImageParamNames = QStringLiteral("img16;img24;img32");

// Saves the row being posted: the statement with its pictures, then for a new
// row its key from "select @@identity". False abandons the post.
bool saveIcon(const Link &link, qv::ClientDataSet &row);

} // namespace admin
