#pragma once
// Decoding a tree image row: the bitmap's bottom-left pixel gives the colour
// that becomes transparent. Kept apart so that the core needs no Gui.

#include <QByteArray>
#include <QImage>

namespace qv {

// A null image when the bytes are no picture.
QImage decodeTreeImage(const QByteArray &bytes);

} // namespace qv
