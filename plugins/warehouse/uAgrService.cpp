/*
 * Builds the dialog for choosing one of a contract's service lines: a captioned panel with a
 * single-selection, read-only grid of four columns, and Выбрать and Отмена buttons. It holds no
 * data itself; the caller points the grid at a data set before running the dialog and clears it
 * afterwards, as TfRecAct::chooseService does. Выбрать or activating a grid row accepts, and
 * Отмена rejects.
 */
#include "uAgrService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfAgrSrvSlct::TfAgrSrvSlct(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TfAgrSrvSlct"));
    setWindowTitle(QStringLiteral("Услуга по договору"));
    resize(534, 309);
    auto *top = new QVBoxLayout(this);
    auto *panel = new TFlGrpPanel(this);
    panel->Caption().setText(QStringLiteral("Выберите груз по договору"));
    // A stretch of 1 gives the panel, and so the grid, all spare height; the button row keeps its
    // own height.
    top->addWidget(panel, 1);
    auto *inner = new QVBoxLayout(panel->body());
    m_grid = new qv::DataGrid(panel->body());
    m_grid->setObjectName(QStringLiteral("dbgCargo"));
    m_grid->setMultiSelect(false);
    m_grid->setAutoFitColumns(true);
    // Every column is read-only and starts 120 px wide; auto-fit then sizes the columns to the
    // grid.
    auto column = [](const char *field, const char *title) {
        qv::GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.readOnly = true;
        c.width = 120;
        return c;
    };
    m_grid->setColumns({column("service_rname", "услуга"), column("comerCargo_nativeCode", "груз|код"),
                        column("comerCargo_name", "груз|наименование"), column("serviceAmount", "обьем")});
    inner->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("Выбрать"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row accepts as Выбрать does, with that row current.
    QObject::connect(m_grid, &qv::DataGrid::activated, this, &QDialog::accept);
}
