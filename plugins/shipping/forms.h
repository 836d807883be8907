#pragma once
// The windows of the vessel loading documents: load instruction, load order,
// bill of lading and underload list.

#include "editorform.h"
#include "qvCommandLibrary.h"
#include "shipping.h"

#include <functional>

class QToolButton;

namespace shipping {
// The print libraries, bound once per process.
qv::CommandLibrary &orderPrintLibrary();
qv::CommandLibrary &billPrintLibrary();

// The grid columns of the load order items, the bill goods and links, and the underload items.
qv::GridColumns loadOrderItemColumns();
qv::GridColumns billGoodsColumns();
qv::GridColumns billLinkColumns();
qv::GridColumns underloadItemColumns();

// A form's editor beside a window: the common window building of the four
// forms, on the plain form or on the one with an item grid (Base).
template <class Base>
class ShippingFormOn : public Base
{
public:
    using Base::Base;

protected:
    // A read-only edit of a field with a button that runs action.
    QLineEdit *addAction(TFlGrpPanel *panel, const QString &label, const QString &field, const QString &name,
                         std::function<void()> action);
    // A grid in the panel's rows (no panel: the caller places it), with room for five rows.
    qv::DataGrid *addGrid(TFlGrpPanel *panel, const QString &name, qv::ClientDataSet *data, const qv::GridColumns &columns,
                          bool editable);
    static void keepRowsVisible(qv::DataGrid *grid, int rows = 5);
    // The edit offers the given earlier values in a drop-down list.
    static void offerEarlierValues(QLineEdit *edit, const QStringList &values);
    // The rows of a tall panel scroll inside it (call before adding rows).
    static void makeScrolling(TFlGrpPanel *panel);
    // Two panels of the form next to each other, each half of the width; the row takes the spare height.
    QWidget *sideBySide(TFlGrpPanel *left, TFlGrpPanel *right);
    // Hands a print command to a library when a selection is open.
    int32_t print(qv::CommandLibrary &lib, int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res);
    qv::CommandLibrary *m_printLibrary = nullptr;

public:
    // The print library the form calls (tests give their own).
    void setPrintLibrary(qv::CommandLibrary *lib) { m_printLibrary = lib; }
};
using ShippingForm = ShippingFormOn<qv::EditorForm>;
extern template class ShippingFormOn<qv::EditorForm>;
extern template class ShippingFormOn<qv::HeaderItemsForm>;
} // namespace shipping

class TfLoadInstr : public shipping::ShippingForm
{
public:
    TfLoadInstr();
    shipping::LoadInstructionEditor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }

protected:
    // Offered for one instruction, though no printed form of it exists.
    int32_t extraCommands(int count) override { return count == 1 ? cmdDocPrint : 0; }

private:
    shipping::LoadInstructionEditor m_editor;
};

class TfLoadOrder : public shipping::ShippingForm
{
public:
    TfLoadOrder();
    shipping::LoadOrderEditor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }
    qv::DataGrid *itemsGrid() const { return m_grid; }
    // The boxes of "Всего по поручению", left to right.
    const QList<QLineEdit *> &totals() const { return m_totals; }
    void refreshView() override;
    // "Выровнять КВХ с наличием" over the selected rows (the current one when fewer than two).
    void alignSelected();
    // "Удалить запись" and Ctrl+Del: the current item goes without a question.
    void removeCurrentItem();

protected:
    int32_t extraCommands(int count) override;
    int32_t otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res) override;

private:
    shipping::LoadOrderEditor m_editor;
    qv::DataGrid *m_grid = nullptr;
    QList<QLineEdit *> m_totals;
};

// The bill of lading: its goods in the common item grid, its links to load
// order items in a second list saved with them.
class TfExpBll : public shipping::ShippingFormOn<qv::HeaderItemsForm>
{
public:
    TfExpBll();
    shipping::BillEditor &editor();
    void refreshView() override;

protected:
    int32_t extraCommands(int count) override;
    int32_t otherCommand(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res) override;

private:
    qv::DataGrid *m_goods = nullptr;
    qv::DataGrid *m_links = nullptr;
};

class TfUL_list : public shipping::ShippingForm
{
public:
    TfUL_list();
    shipping::UnderloadEditor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }
    int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res) override;
    void refreshView() override;

private:
    shipping::UnderloadEditor m_editor;
    qv::DataGrid *m_grid = nullptr;
};
