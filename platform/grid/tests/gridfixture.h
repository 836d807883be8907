/*
 * Builds the six-row lot table the grid tests read: lots() holds the rows once, fillLots creates
 * four fields and posts each row, and idsInOrder walks the visible rows and puts the cursor back.
 */
#pragma once
// A small dataset of cargo lots shared by the grid tests.

#include "qv/clientdataset.h"

#include <gtest/gtest.h>

namespace qv::test {

struct Lot
{
    int id;
    const char *port;
    double weight;
    int pieces;
};

inline const QList<Lot> &lots()
{
    static const QList<Lot> rows = {
        {1, "Riga", 1000.5, 3}, {2, "Tallinn", 250, 1}, {3, "Riga", 2000, 7},
        {4, "Kotka", 10, 2},    {5, "Tallinn", 740, 4}, {6, "Riga", 5, 1},
    };
    return rows;
}

inline void fillLots(ClientDataSet &ds)
{
    QList<Field> fields = {Field("id", FieldType::Integer), Field("port", FieldType::String, 30),
                           Field("weight", FieldType::Float), Field("pieces", FieldType::Integer)};
    // ASSERT_TRUE returns from fillLots alone on failure; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(ds.createDataSet(fields)) << ds.errorText().toStdString();
    for (const Lot &l : lots()) {
        ASSERT_TRUE(ds.append());
        // Field numbers follow the list above: 0 id, 1 port, 2 weight, 3 pieces.
        ds.setValue(0, l.id);
        ds.setValue(1, QString::fromUtf8(l.port));
        ds.setValue(2, l.weight);
        ds.setValue(3, l.pieces);
        ASSERT_TRUE(ds.post()) << ds.errorText().toStdString();
    }
    ds.mergeChangeLog();
    ds.first();
}

// Field "id" of the visible rows in order.
inline QList<int> idsInOrder(ClientDataSet &ds)
{
    QList<int> out;
    // The bookmark restores the current row after the walk, so callers keep their position.
    const Bookmark keep = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.value(0).toInt());
    ds.gotoBookmark(keep);
    return out;
}

} // namespace qv::test
