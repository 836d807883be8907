/*
 * Builds the parts of the consignment history search that need no window: the statement for a
 * number and kind, the message naming missing input, the link columns and the host command that
 * opens a row's document. historyStatement and missingSearchInput share one test for a blank
 * number (empty after trimming) and for no kind chosen (mode <= 0), so whenever missingSearchInput
 * returns empty text a statement is produced.
 */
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
    // A one-field, one-row dataset holds the text as a memo value, so FieldValueToSQL quotes it
    // exactly as it would quote any stored field.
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
    // The same two tests as missingSearchInput, so a window that checks that message first never
    // reaches this nullopt.
    if (number.trimmed().isEmpty() || mode <= 0)
        return std::nullopt;
    // Only the blank test trims; the statement carries the number untrimmed. Example: number "123"
    // with mode 2 gives the quoted "123" as @qParam and 2 as @qMode.
    return QStringLiteral("exec frwd..qsCargo_history @qParam = ") + textLiteral(number)
           + QStringLiteral(", @qMode = ") + QString::number(mode);
}

QString missingSearchInput(const QString &number, int mode)
{
    // The kind is checked before the number, so input with neither gets only the kind message.
    if (mode <= 0)
        return QStringLiteral("Не выбран вид документа: укажите, что означает номер (вагон, накладная, контейнер или приемный акт).");
    if (number.trimmed().isEmpty())
        return QStringLiteral("Не указан номер для поиска.");
    return QString();
}

std::optional<LinkTarget> linkTargetOf(const QString &fieldName)
{
    // Only these two field names are links; every other column, including an empty name, gives
    // nullopt.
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
    // The key is read from the current record of rows, so the caller must move to the clicked row
    // first.
    param.KeyValue = rows.value(QString::fromLatin1(target.keyField));
    const char *data = nullptr;
    // The text the host returns in data is not read, nor is the call's result.
    nav.ExecFolderCommand(target.entity, cmdDocEdit, &param, 0x7FFFFFFD, caller, data);
}




} // namespace qv::tracing
