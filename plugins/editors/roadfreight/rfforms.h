#pragma once
// The windows of the business partner card, the contract cargo and commercial
// service cards and the contract editor.

#include "editorform.h"
#include "rfeditors.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TfRefClient : public qv::RecordForm
{
public:
    TfRefClient();
    PartnerEditor &editor();
    void refreshView() override;
    QCheckBox *roleBox(partner_roles::Role role) const;

private:
    // A multi-line address bound to its field.
    QPlainTextEdit *addMemo(TFlGrpPanel *panel, const QString &label, const QString &field, bool wrap);

    QList<QPair<QCheckBox *, partner_roles::Role>> m_roles;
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

class TfAgreement : public qv::HeaderItemsForm
{
public:
    TfAgreement();
    AgreementEditor &editor();
    qv::DataGrid *servicesGrid() const { return itemsGrid(); }
    QLineEdit *dateEdit() const { return m_date; }
    // The grid's ellipsis button on this column.
    void gridButton(const QString &fieldName);

private:
    QLineEdit *m_date = nullptr;
};
