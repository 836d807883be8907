#pragma once
// The print dialog of the bill of lading.

#include "billprint.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

class TfSetupBll : public QDialog
{
public:
    explicit TfSetupBll(QWidget *parent = nullptr);
    qv::bll::PrintOptions options() const;

    QComboBox *cbTip;
    QCheckBox *cbDateKon;

protected:
    void showEvent(QShowEvent *event) override;
};

// Asks through TfSetupBll and previews in the report window.
class BllWindowUi : public qv::bll::PrintUi
{
public:
    std::optional<qv::bll::PrintOptions> askOptions() override;
    void preview(const qv::report::PreparedReport &pages) override;
};
