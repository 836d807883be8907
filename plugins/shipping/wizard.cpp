/*
 * Walks the choice of load order items page by page for a bill or an underload list. start resets
 * to page 0 and closes the chosen set. next on page 0 reads the current order's items through the
 * SQL link, minus what the chosen set already holds. On page 1 it moves the selected rows into the
 * chosen set, then finishes or goes on to page 2. back steps down a page, and filterItems sets or
 * clears the items' filter.
 */
#include "wizard.h"

#include "db_utils.h"
#include "shipping.h"

#include <algorithm>

namespace shipping {

ItemChoice::ItemChoice(Kind kind)
    : m_kind(kind)
{
}

QString ItemChoice::nextCaption() const
{
    // lastPage is 1 for the underload list and 2 for the bill: on page 1 the underload list shows
    // "Ok" while the bill still shows "Далее >>".
    return m_page == lastPage() ? QStringLiteral("Ok") : QStringLiteral("Далее >>");
}

void ItemChoice::start()
{
    m_page = 0;
    m_warning.clear();
    // With the chosen set closed, finished() is false until page 1 moves rows in again.
    m_chosen.close();
}

ItemChoice::Step ItemChoice::next(const QList<qv::Bookmark> &selectedItems)
{
    m_warning.clear();
    if (m_page == 0) {
        if (!m_orders.isActive() || m_orders.isEmpty())
            return Step::Stay;
        // The procedure depends on the kind; it gets the current order's loadOrder_code.
        const QString proc = m_kind == Kind::Bill ? QStringLiteral("expBll2loItem_loItemsAvailable")
                                                  : QStringLiteral("expUnderloadListItem_loItemsAvailable");
        QByteArray reply;
        if (!m_sql.open(m_sql.call(proc, QStringLiteral(" @loadOrder_code = ") + m_orders.value(u"loadOrder_code").toString()),
                        &reply))
            return Step::Stay;
        const qv::ItemSpec desc = m_kind == Kind::Bill ? billLinksSpec() : underloadItemSpec();
        if (!qv::loadIntoFields(m_items, desc.fields, reply))
            return Step::Stay;
        // Runs before the empty check, since it can remove every item read.
        takeOffChosen();
        if (m_items.isEmpty()) {
            m_warning = QStringLiteral("Для указанного поручения нет позиций на списание!");
            return Step::Stay;
        }
        m_items.first();
        m_page = 1;
        return Step::Moved;
    }
    if (m_page == 1) {
        if (!m_items.isActive() || m_items.isEmpty())
            return Step::Stay;
        moveRows(m_items, m_chosen, selectedItems);
        // For the underload list, page 1 is the last, so it finishes without reaching page 2.
        if (m_page == lastPage())
            return Step::Finished;
        m_page = 2;
        return Step::Moved;
    }
    return Step::Finished;
}

void ItemChoice::takeOffChosen()
{
    if (!m_chosen.isActive() || m_chosen.isEmpty())
        return;
    const QString prefix = m_kind == Kind::Bill ? QStringLiteral("bli") : QStringLiteral("uli");
    // Each suffix pairs the available field (avl + suffix) with this choice's own field (bli or
    // uli + suffix).
    static const char *const quantities[] = {"WghtGr", "WghtNt", "PktCnt", "PkgCnt", "TtlLng", "TtlVlm"};
    auto num = [](const qv::ClientDataSet &ds, const QString &f) {
        const int at = ds.fieldIndex(f);
        // A missing field or a null counts as 0.
        return at < 0 || ds.isNull(at) ? 0.0 : ds.value(at).toDouble();
    };
    QList<qv::Bookmark> used;
    for (m_items.first(); !m_items.eof(); m_items.next()) {
        const QVariant code = m_items.value(u"loItem_code");
        bool any = false;
        qv::ClientDataSet c;
        c.cloneCursor(m_chosen);
        for (c.first(); !c.eof(); c.next()) {
            if (c.value(u"loItem_code") != code)
                continue;
            any = true;
            // A failed edit returns at once: no used item is removed.
            if (!m_items.edit())
                return;
            for (const char *q : quantities) {
                // What this choice holds already is not available a second time.
                const QString avl = QStringLiteral("avl") + QLatin1String(q);
                const QString own = prefix + QLatin1String(q);
                // Example: avlWghtGr 100 with 30 already chosen leaves 70, and the proposed
                // quantity is capped at 70; an overdraw clamps to 0.
                const double left = std::max(0.0, num(m_items, avl) - num(c, own));
                const bool count = QLatin1String(q).endsWith(QLatin1String("Cnt"));
                // Count fields are rounded to whole numbers, so 2.6 becomes 3.
                auto value = [count](double v) { return count ? QVariant(qlonglong(qRound64(v))) : QVariant(v); };
                if (m_items.fieldIndex(avl) >= 0)
                    m_items.setValue(avl, value(left));
                if (m_items.fieldIndex(own) >= 0)
                    m_items.setValue(own, value(std::min(num(m_items, own), left)));
            }
            m_items.post();
        }
        if (!any)
            continue;
        bool left = false;
        for (const char *q : quantities)
            left = left || num(m_items, QStringLiteral("avl") + QLatin1String(q)) > 0;
        if (!left)
            used << m_items.bookmark();
    }
    // Removal waits until the walk ends, so deleting rows does not disturb the loop over m_items.
    for (qv::Bookmark bm : used)
        if (m_items.gotoBookmark(bm))
            m_items.remove();
    m_items.mergeChangeLog();
    m_items.first();
}

void ItemChoice::back()
{
    if (m_page > 0)
        --m_page;
}

void ItemChoice::filterItems(const QString &recAct, const QString &waybill, const QString &carrier)
{
    const QString filter = itemFilterText(recAct, waybill, carrier);
    // An empty filter text turns filtering off instead of applying an empty filter.
    if (filter.isEmpty()) {
        m_items.setFiltered(false);
        return;
    }
    m_items.setFilterText(filter);
    m_items.setFiltered(true);
}

} // namespace shipping
