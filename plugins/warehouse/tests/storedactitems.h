#pragma once
// What an act's items were stored as: "number:mark" in number order.

#include "qv/clientdataset.h"

#include <QStringList>

namespace qvtest {

inline QString actItemsQuery(int actId)
{
    return QStringLiteral("select raItem_SN, cargoMark from frwd.dbo.vexpRaItem where recAct_code = %1 "
                          "order by raItem_SN")
        .arg(actId);
}

inline QStringList numbersAndMarks(qv::ClientDataSet &r)
{
    QStringList out;
    for (r.first(); !r.eof(); r.next())
        out << r.text(0) + QStringLiteral(":") + r.text(1);
    return out;
}

} // namespace qvtest
