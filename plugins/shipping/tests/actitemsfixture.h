#pragma once
// The receiving-act items a load order's picker offers: one row per act item code.

#include "shipping.h"

#include "qv/clientdataset.h"

#include <initializer_list>

namespace qvtest {

inline void fillActItems(qv::ClientDataSet &exst, std::initializer_list<int> codes)
{
    exst.createDataSet(shipping::loadOrderItemSpec().fields);
    for (int ra : codes) {
        exst.append();
        exst.setValue(u"raItem_code", ra);
        exst.post();
    }
}

} // namespace qvtest
