#pragma once
// Internal: reading and writing data packet text.

#include "store_p.h"

namespace qv {

struct PacketIo
{
    // A new store holding the packet's fields and rows (all unmodified), or null
    // with a Russian message in *error.
    static std::shared_ptr<DataStore> parse(const QByteArray &utf8, QString *error);
    // The packet of the given rows, in that order.
    static QByteArray write(const DataStore &store, const std::vector<quint32> &rows);
};

bool parseScaledText(QStringView s, int scale, qint64 *out);

} // namespace qv
