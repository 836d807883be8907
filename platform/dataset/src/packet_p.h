#pragma once
// Internal: reading and writing data packet text.

#include "store_p.h"

namespace qv {

struct PacketIo
{
    // A new store holding the packet's fields and rows (all unmodified), or null
    // with a Russian message in *error.
    static std::shared_ptr<DataStore> parse(const QByteArray &utf8, QString *error);
    // The two readers parse() uses: the fast one for packets as packets are
    // written (null when it gives up, without a message), and the general XML
    // reader for everything else. Whatever the fast one reads, the general one
    // reads the same; parse() takes the fast one's result when there is one.
    // parts: how many parts the fast reader reads the rows in, each on a
    // thread of its own (0: as many as suit the packet's size).
    static std::shared_ptr<DataStore> readFast(const QByteArray &utf8, int parts = 0);
    static std::shared_ptr<DataStore> readGeneral(const QByteArray &utf8, QString *error);
    // The packet of the given rows, in that order.
    static QByteArray write(const DataStore &store, const std::vector<quint32> &rows);
};

bool parseScaledText(QStringView s, int scale, qint64 *out);

} // namespace qv
