#include "itemnumbers.h"

#include <algorithm>

namespace qv {

namespace {

// A cursor of its own on the lines: natural order, no filter, no index, so
// reading or writing through it never moves the grid's current line.
void openPlain(ClientDataSet &plain, const ClientDataSet &items)
{
    plain.cloneCursor(items);
}

int numberAt(const ClientDataSet &rows, int field)
{
    return field < 0 || rows.isNull(field) ? 0 : rows.value(field).toInt();
}

} // namespace

ItemNumbers::ItemNumbers(ClientDataSet &items, QString field)
    : m_items(items)
    , m_field(std::move(field))
{
}

int ItemNumbers::current() const
{
    if (!m_items.isActive() || m_items.isEmpty())
        return 0;
    // The edit buffer while the line is being edited: what the clerk sees.
    const int field = m_items.fieldIndex(m_field);
    return numberAt(m_items, field);
}

int ItemNumbers::last() const
{
    if (!m_items.isActive())
        return 0;
    ClientDataSet plain;
    openPlain(plain, m_items);
    const int field = plain.fieldIndex(m_field);
    int largest = 0;
    for (plain.first(); !plain.eof(); plain.next())
        largest = std::max(largest, numberAt(plain, field));
    return largest;
}

Bookmark ItemNumbers::firstLine() const
{
    if (!m_items.isActive())
        return {};
    ClientDataSet plain;
    openPlain(plain, m_items);
    const int field = plain.fieldIndex(m_field);
    Bookmark least;
    int leastNumber = 0;
    for (plain.first(); !plain.eof(); plain.next())
        if (!least.isValid() || numberAt(plain, field) < leastNumber) {
            least = plain.bookmark();
            leastNumber = numberAt(plain, field);
        }
    return least;
}

bool ItemNumbers::makeRoom(int n, std::vector<Bookmark> *moved)
{
    if (moved)
        moved->clear();
    if (!m_items.isActive())
        return true;
    std::vector<Bookmark> rows;
    {
        ClientDataSet plain;
        openPlain(plain, m_items);
        const int field = plain.fieldIndex(m_field);
        for (plain.first(); !plain.eof(); plain.next())
            if (numberAt(plain, field) >= n)
                rows.push_back(plain.bookmark());
    }
    if (!shift(rows, 1))
        return false;
    if (moved)
        *moved = std::move(rows);
    return true;
}

bool ItemNumbers::takeBack(const std::vector<Bookmark> &moved)
{
    return shift(moved, -1);
}

bool ItemNumbers::shift(const std::vector<Bookmark> &rows, int by)
{
    if (rows.empty())
        return true;
    ClientDataSet plain;
    openPlain(plain, m_items);
    const int field = plain.fieldIndex(m_field);
    if (field < 0) {
        m_error = plain.errorText();
        return false;
    }
    std::vector<Bookmark> done;
    for (Bookmark bm : rows) {
        if (!plain.gotoBookmark(bm))
            continue; // a line gone meanwhile has no number to keep
        if (!plain.edit() || !plain.setValue(field, numberAt(plain, field) + by) || !plain.post()) {
            m_error = plain.errorText();
            plain.cancel();
            // All the lines move or none: the ones moved go back.
            for (Bookmark back : done) {
                if (!plain.gotoBookmark(back) || !plain.edit())
                    continue;
                if (!plain.setValue(field, numberAt(plain, field) - by) || !plain.post())
                    plain.cancel();
            }
            return false;
        }
        done.push_back(bm);
    }
    return true;
}

} // namespace qv
