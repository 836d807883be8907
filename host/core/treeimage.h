#pragma once
// Decoding a tree image row: the bitmap's bottom-left pixel gives the colour
// that becomes transparent. Kept apart so that the core needs no Gui.

#include <QByteArray>
#include <QImage>

namespace qv {

// A null image when the bytes are no picture. A picture larger than slot (the
// tree's icon size) is scaled down to fit it, keeping its proportions.
QImage decodeTreeImage(const QByteArray &bytes, QSize slot = QSize(16, 16));

} // namespace qv
