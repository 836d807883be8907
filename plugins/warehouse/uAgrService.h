#pragma once
// "Услуга по договору": the choice among a contract's cargo handling lines.
// It has no behaviour of its own; the caller points its grid at the service rows.

#include "FlshCtrl.h"
#include "qv/datagrid.h"

#include <QDialog>

class QPushButton;

class TfAgrSrvSlct : public QDialog
{
public:
    explicit TfAgrSrvSlct(QWidget *owner);
    qv::DataGrid *grid() const { return m_grid; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    qv::DataGrid *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
