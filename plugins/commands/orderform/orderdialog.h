/*
 * Declares the print-setup dialog for load orders and the OrderUi that the commands use to reach
 * the user through Qt windows.
 */
#pragma once
// The print dialog of load orders and the windows the commands use.

#include "orderprint.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

class TfRepSetup : public QDialog
{
public:
    explicit TfRepSetup(QWidget *parent = nullptr);
    qv::order::PrintSetup setup() const;

    // These are public and are created by the constructor, which owns them through the Qt parent
    // chain; setup() reads them after the dialog closes.
    QRadioButton *rbKalmetTovarNo;
    QRadioButton *rbKalmetTovar;
    QRadioButton *rbKalmetTovarPoz;
    QCheckBox *cbPr;
    QCheckBox *cbPdf;
};

// Each override opens a Qt dialog or a host prompt, as orderdialog.cpp shows.
class OrderWindowUi : public qv::order::OrderUi
{
public:
    std::optional<qv::order::PrintSetup> askSetup() override;
    QString chooseFolder(const QString &start) override;
    void preview(const qv::report::PreparedReport &pages) override;
    void error(const QString &text) override;
};
