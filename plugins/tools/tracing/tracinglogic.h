#pragma once
// The rules of the consignment history search, apart from its window: the
// number kinds, the search statement, the link columns and the command that
// opens a row's document through the host.

#include "qvIntrf.h"
#include "uDocID.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace qv {
class ClientDataSet;
}

// The tool's own identifier, the one form type of the library.
inline constexpr TDocId DocID_AttributeSearch{"{F8BFBFE7-2740-4A90-AB08-98290EFD7B90}"};

namespace qv::tracing {

// The kinds of number offered, in the order of the drop-down; the key is sent.
struct NumberKind
{
    int key;
    const char *caption;
};
inline constexpr NumberKind kNumberKinds[] = {
    {1, "1 - вагон"},
    {2, "2 - накладная"},
    {3, "3 - контейнер"},
    {4, "4 - приемного акта"},
};

// The search statement, or nothing when the number is blank after trimming or no
// kind is chosen (mode <= 0). The number goes in as typed, blanks included.
std::optional<QString> historyStatement(const QString &number, int mode);

// What the user must still give before a search can be sent (the kind first,
// then the number), as the message to show; empty when nothing is missing.
QString missingSearchInput(const QString &number, int mode);

// The document a Ctrl-click on a cell of this column opens.
struct LinkTarget
{
    TGUID entity;
    const char *keyField;
};
std::optional<LinkTarget> linkTargetOf(const QString &fieldName);
bool isLinkColumn(const QString &fieldName);

// Opens the document of the current row of rows for editing through the host:
// cmdDocEdit, every text of the parameter empty, the key value the row's key
// (Empty when the row has none). The host's answer is not looked at.
void openDocument(INavigator &nav, const LinkTarget &target, const ClientDataSet &rows, IQvUnknown *caller);



} // namespace qv::tracing
