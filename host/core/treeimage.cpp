#include "treeimage.h"

namespace qv {

QImage decodeTreeImage(const QByteArray &bytes, QSize slot)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    // Held at the size it is drawn: a large picture kept whole would cost its
    // full memory and a conversion at every paint of the tree.
    if (slot.isValid() && (image.width() > slot.width() || image.height() > slot.height()))
        image = image.scaled(slot, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace qv
