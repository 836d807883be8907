#include "wizard.h"

#include "db_utils.h"
#include "shipping.h"

namespace shipping {

ItemChoice::ItemChoice(Kind kind)
    : m_kind(kind)
{
}

QString ItemChoice::nextCaption() const
{
    return m_page == lastPage() ? QStringLiteral("Ok") : QStringLiteral("Далее >>");
}

void ItemChoice::start()
{
    m_page = 0;
    m_warning.clear();
    m_chosen.close();
}

ItemChoice::Step ItemChoice::next(const QList<qv::Bookmark> &selectedItems)
{
    m_warning.clear();
    if (m_page == 0) {
        if (!m_orders.isActive() || m_orders.isEmpty())
            return Step::Stay;
        const QString proc = m_kind == Kind::Bill ? QStringLiteral("expBll2loItem_loItemsAvailable")
                                                  : QStringLiteral("expUnderloadListItem_loItemsAvailable");
        QByteArray reply;
        if (!m_sql.open(m_sql.call(proc, QStringLiteral(" @loadOrder_code = ") + m_orders.value(u"loadOrder_code").toString()),
                        &reply))
            return Step::Stay;
        const qv::ItemSpec desc = m_kind == Kind::Bill ? billLinksSpec() : underloadItemSpec();
        if (!qv::loadIntoFields(m_items, desc.fields, reply))
            return Step::Stay;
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
        if (m_page == lastPage())
            return Step::Finished;
        m_page = 2;
        return Step::Moved;
    }
    return Step::Finished;
}

void ItemChoice::back()
{
    if (m_page > 0)
        --m_page;
}

void ItemChoice::filterItems(const QString &recAct, const QString &waybill, const QString &carrier)
{
    const QString filter = itemFilterText(recAct, waybill, carrier);
    if (filter.isEmpty()) {
        m_items.setFiltered(false);
        return;
    }
    m_items.setFilterText(filter);
    m_items.setFiltered(true);
}

} // namespace shipping
