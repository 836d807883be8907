/*
 * The Qt side of the order commands. It holds a print-setup dialog whose checked radio button
 * becomes a form number, and an OrderUi that asks for that setup, picks a folder and shows
 * previews and errors. It does this through Qt dialogs and the host's standard prompter.
 */
#include "orderdialog.h"

#include "qv/reportpreview.h"
#include "qvUiPrompter.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfRepSetup::TfRepSetup(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройки печати"));
    // Only a title and a close button; closing the window rejects the dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(292, 263);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Выберите вид печатной формы: "), this);
    auto *radios = new QVBoxLayout(group);
    rbKalmetTovarNo = new QRadioButton(QStringLiteral("КАЛМЕТ - без Товар №"), group);
    rbKalmetTovar = new QRadioButton(QStringLiteral("КАЛМЕТ - Товар № в шапке"), group);
    rbKalmetTovarPoz = new QRadioButton(QStringLiteral("КАЛМЕТ - Товар № в позиции"), group);
    // The first choice is checked from the start, so accepting without a change gives form 10.
    rbKalmetTovarNo->setChecked(true);
    radios->addWidget(rbKalmetTovarNo);
    radios->addWidget(rbKalmetTovar);
    radios->addWidget(rbKalmetTovarPoz);
    layout->addWidget(group);
    cbPr = new QCheckBox(QStringLiteral("Все документы/один"), this);
    cbPr->setToolTip(QStringLiteral("Выводить на печать все документы сразу или по  одному друг за другом"));
    cbPr->setChecked(true);
    // Both boxes are hidden, so the user cannot change them, and their states here still reach
    // setup(): combined checked, pdf unchecked.
    cbPr->hide();
    cbPdf = new QCheckBox(QStringLiteral("Печать в Pdf"), this);
    cbPdf->setToolTip(QStringLiteral("Печатать сразу в файл Pdf"));
    cbPdf->hide();
    layout->addWidget(cbPr);
    layout->addWidget(cbPdf);
    auto *ok = new QPushButton(QStringLiteral("Ок"), this);
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

qv::order::PrintSetup TfRepSetup::setup() const
{
    qv::order::PrintSetup s;
    // Form 12 is tested first, then 11; with neither checked the result is 10. lDogOf and lNakOf
    // turn these numbers into the report's extra lines and groups.
    s.form = rbKalmetTovarPoz->isChecked() ? 12 : rbKalmetTovar->isChecked() ? 11 : 10;
    s.combined = cbPr->isChecked();
    s.pdf = cbPdf->isChecked();
    return s;
}

std::optional<qv::order::PrintSetup> OrderWindowUi::askSetup()
{
    TfRepSetup dialog;
    // Any result other than Accepted, such as closing the window, gives no setup, and the print
    // command then stops.
    if (qv::UiPrompter::standard().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.setup();
}

QString OrderWindowUi::chooseFolder(const QString &start)
{
    // An empty string comes back on cancel, which OutputFolder::choose takes as keeping the stored
    // folder.
    return QFileDialog::getExistingDirectory(nullptr, QString(), start);
}

void OrderWindowUi::preview(const qv::report::PreparedReport &pages)
{
    // The preview is offered the export formats that the report library lists for documents.
    qv::report::showPreview(pages, nullptr, nullptr, qv::report::documentExportFormats());
}

void OrderWindowUi::error(const QString &text)
{
    qv::UiPrompter::standard().error(nullptr, text);
}
