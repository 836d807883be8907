#pragma once
// The rows of a data packet as the metadata loaders read them.

#include "rowsource.h"

#include <QString>

#include <memory>

namespace qv {

// Null, with the reason in error, when the text is not a data packet.
std::unique_ptr<RowSource> readPacketRows(const QString &packet, QString &error);

} // namespace qv
