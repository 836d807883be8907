#pragma once
// The windows of the business partner card, the contract cargo and commercial
// service cards and the contract editor.

#include "editorform.h"
#include "rfeditors.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;

class TfRefClient : public qv::EditorForm
{
public:
    TfRefClient();
    PartnerEditor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }
    void refreshView() override;
    QCheckBox *roleBox(partner_roles::Role role) const;

private:
    // A multi-line address kept in step with its field.
    QPlainTextEdit *addMemo(TFlGrpPanel *panel, const QString &label, const QString &field, bool wrap);

    PartnerEditor m_editor;
    QList<QPair<QCheckBox *, partner_roles::Role>> m_roles;
    QList<QPair<QPlainTextEdit *, QString>> m_memos;
    bool m_showing = false;
};

class TfRefCmrCargo : public qv::RecordForm
{
public:
    TfRefCmrCargo();
};

class TfRefCmrService : public qv::RecordForm
{
public:
    TfRefCmrService();
};

class TfAgreement : public qv::EditorForm
{
public:
    TfAgreement();
    AgreementEditor &editor() { return m_editor; }
    qv::DocumentEditor &docEditor() override { return m_editor; }
    void refreshView() override;
    qv::DataGrid *servicesGrid() const { return m_grid; }
    // The grid's ellipsis button on this column.
    void gridButton(const QString &fieldName);

private:
    AgreementEditor m_editor;
    qv::DataGrid *m_grid = nullptr;
    QDateEdit *m_date = nullptr;
    bool m_showing = false;
};
