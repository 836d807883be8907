#include "tracinglogic.h"

#include "db_utils.h"
#include "qv/clientdataset.h"

#include <cstring>

namespace qv::tracing {

namespace {

// The typed number as a text literal, through the same path every other value
// takes into a statement: quotes doubled, nothing of the text left outside.
QString textLiteral(const QString &text)
{
    ClientDataSet one;
    one.createDataSet({Field(QStringLiteral("qParam"), FieldType::Memo)});
    one.append();
    one.setValue(0, text);
    one.post();
    return FieldValueToSQL(one, 0);
}

} // namespace

std::optional<QString> historyStatement(const QString &number, int mode)
{
    if (number.trimmed().isEmpty() || mode <= 0)
        return std::nullopt;
    return QStringLiteral("exec frwd..qsCargo_history @qParam = ") + textLiteral(number)
           + QStringLiteral(", @qMode = ") + QString::number(mode);
}

std::optional<LinkTarget> linkTargetOf(const QString &fieldName)
{
    if (fieldName == QLatin1String("recAct_number"))
        return LinkTarget{DocID_ReceivingActs, "recAct_id"};
    if (fieldName == QLatin1String("loadOrder_number"))
        return LinkTarget{DocID_LoadOrders, "loadOrder_id"};
    return std::nullopt;
}

bool isLinkColumn(const QString &fieldName) { return linkTargetOf(fieldName).has_value(); }

void openDocument(INavigator &nav, const LinkTarget &target, const ClientDataSet &rows, IQvUnknown *caller)
{
    TRefExecuteParam param;
    param.KeyValue = rows.value(QString::fromLatin1(target.keyField));
    const char *data = nullptr;
    nav.ExecFolderCommand(target.entity, cmdDocEdit, &param, 0x7FFFFFFD, caller, data);
}

bool findNextRow(ClientDataSet &rows, const QString &field, const QString &text)
{
    const int f = rows.fieldIndex(field);
    const int count = rows.recordCount();
    if (f < 0 || count == 0 || text.isEmpty())
        return false;
    const int from = rows.recNo() > 0 ? rows.recNo() : 1;
    for (int r = from % count + 1, seen = 0; seen < count; r = r % count + 1, ++seen) {
        rows.setRecNo(r);
        if (rows.displayText(f).contains(text, Qt::CaseInsensitive))
            return true;
    }
    rows.setRecNo(from);
    return false;
}

QString operatorWord(int op, bool reverse)
{
    static const char *const words[] = {"равно",  "не равно",          "меньше", "больше",       "меньше либо рано",
                                        "больше либо равно", "пустое", "начинается с", "содержит",
                                        "между",  "в списке"};
    if (op < 0 || op > 10)
        return QString();
    QString w = QString::fromUtf8(words[op]);
    if (reverse && (op == 6 || op == 7 || op == 8))
        w.prepend(QStringLiteral("не "));
    return w;
}

QString conditionValueText(int op, const QString &first, const QString &second, const QString &list)
{
    switch (op) {
    case 6:
        return QString();
    case 9:
        return first + QStringLiteral(" .. ") + second;
    case 10: {
        QString l = list;
        l.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (l.endsWith('\n'))
            l.chop(1);
        return l.split('\n').join(QStringLiteral(", "));
    }
    default:
        return first;
    }
}

} // namespace qv::tracing
