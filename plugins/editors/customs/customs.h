#pragma once
// The customs declaration editor: a declaration header (type, number, dates,
// declared totals, archive status) with its declared cargoes in a grid, saved
// in one transaction.

#include "editorform.h"

namespace customs {
qv::RecordSpec headerSpec();
qv::ItemSpec itemSpec();
// The declaration type picker of the type name edit.
qv::PickerSpec docTypePicker();
// The grid of the declared cargoes: titles, widths and footer sums.
qv::GridColumns cargoColumns();

// What a copy keeps of a declaration number: the office code, the date and
// both slashes of "10702030/141226/0001234", without the sequence number.
QString copiedNumber(const QString &number);
constexpr int kCopiedNumberLength = 16;
} // namespace customs

// The declaration rules apart from the window: defaults of a new declaration
// and of a new cargo row, and what a copy keeps.
class GtdEditor : public qv::HeaderItemsEditor
{
public:
    GtdEditor();

protected:
    bool initNewHeader() override;
    // A copy keeps the number without its sequence and starts with no totals.
    bool clearHeaderForCopy() override;
    // A copy keeps the first cargo, without its weights and counts.
    bool copyItems() override;
};

class TfGTD : public qv::HeaderItemsForm
{
public:
    TfGTD();
    GtdEditor &editor();
    qv::DataGrid *cargoGrid() const { return itemsGrid(); }
    QLineEdit *typeCodeEdit() const { return m_typeCode; }

private:
    QLineEdit *m_typeCode = nullptr;
};
