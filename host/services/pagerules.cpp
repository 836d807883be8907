/*
 * Supplies the main page's caption and the rules that keep page 0 open while other pages close.
 */
#include "pagerules.h"

namespace qv {

QString PageRules::MainPageCaption()
{
    return QStringLiteral("Основная");
}

QString PageRules::CloseError(int index)
{
    if (index == 0)
        return QStringLiteral("Нельзя закрыть основную страницу");
    return {};
}

QList<int> PageRules::CloseAllOrder(int pageCount)
{
    QList<int> out;
    // A count of 3 gives 2, 1; a count of 0 or 1 gives none.
    for (int i = pageCount - 1; i >= 1; --i)
        out.append(i);
    return out;
}

} // namespace qv
