#pragma once
// A grid column of the width the key and follow tests lay their grids out in.

#include "qv/gridcolumn.h"

namespace qv::test {

inline GridColumn col(const char *field, const char *title)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = 80;
    return c;
}

} // namespace qv::test
