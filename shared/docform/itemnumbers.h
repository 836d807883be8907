#pragma once
// The numbers of a document's item lines ("п.п."), kept by the line rules
// alone: a line added under the last takes the largest number + 1; a line
// inserted before another takes that one's number, and every line numbered
// as much or more moves up one; a deleted line leaves the others as they are.
// The lines are read in number order whatever order a grid shows them in: a
// sort, a filter or a saved layout never changes a stored number. Every walk
// that writes a number goes through a cursor of its own in natural order over
// a list of rows taken first, so a grid's index on the number itself never
// moves a row under the walk.

#include "qv/clientdataset.h"

#include <QString>
#include <vector>

namespace qv {

class ItemNumbers
{
public:
    ItemNumbers(ClientDataSet &items, QString field);

    // A missing number counts as 0 throughout.
    // The current line's number (0 when there is no current line).
    int current() const;
    // The largest number among the lines; 0 when there are none.
    int last() const;
    // The line numbered least (the first stored of equals); invalid when none.
    Bookmark firstLine() const;
    // What a new line takes: under the last line, last() + 1; before the
    // current line, its number (0 on an empty list).
    int forAppend() const { return last() + 1; }
    int forInsert() const { return current(); }
    // Every line numbered n or more moves up one, to make room for a line
    // numbered n; moved receives the lines moved, for takeBack.
    bool makeRoom(int n, std::vector<Bookmark> *moved);
    // Moves these lines down one again: the line they made room for went.
    bool takeBack(const std::vector<Bookmark> &moved);
    QString errorText() const { return m_error; }

private:
    bool shift(const std::vector<Bookmark> &rows, int by);

    ClientDataSet &m_items;
    QString m_field;
    QString m_error;
};

} // namespace qv
