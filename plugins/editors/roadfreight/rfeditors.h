#pragma once
// The editors of business partners, contract cargo, commercial services and
// contracts, apart from their windows: what each says about itself, and the
// steps where a partner or a contract differs from the common editor.

#include "doceditor.h"

#include "agrStatus.h"
#include "partner_roles.h"

#include <QList>
#include <QPair>

namespace roadfreight {

qv::RecordSpec partnerSpec();
qv::RecordSpec cmrCargoSpec();
qv::RecordSpec cmrServiceSpec();
qv::RecordSpec agreementSpec();
qv::ItemSpec agrServiceSpec();

// The contract's service and cargo pickers of its lines.
qv::PickerSpec servicePicker();
qv::PickerSpec cargoPicker();

// Contract statuses for the drop-down list: caption -> stored value.
QList<QPair<QString, QString>> statusChoices();

} // namespace roadfreight

// A partner: role flags computed from the role bits, the bits packed again on
// every post; the load, the drop and the drop's answer differ from other books.
class PartnerEditor : public qv::RecordEditor
{
public:
    PartnerEditor();

    // A role ticked or cleared on the current record (a new one if there is none).
    bool setRole(partner_roles::Role role, bool on);

protected:
    // The drop carries the bare key and succeeds on any result but 0.
    QString dropArguments(const QString &key) const override;
    bool dropReplyOk(qv::ClientDataSet &reply) override;
};

// A contract and its service lines, saved in one transaction.
class AgreementEditor : public qv::HeaderItemsEditor
{
public:
    AgreementEditor();

    bool editsAnySelection() const override { return true; }

protected:
    // A new contract starts without a record: one appears with the first edit.
    bool initNewHeader() override { return true; }
    bool copyItems() override;
};
