/*
 * TfSetupBll is a small form whose combo picks the print form and whose checkbox picks the full
 * date, and options() packs both into PrintOptions. BllWindowUi runs the dialog through the
 * standard prompter and turns anything but acceptance into no options. It also passes prepared
 * pages to the report preview.
 */
#include "billdialog.h"

#include "qv/reportpreview.h"
#include "qvUiPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfSetupBll::TfSetupBll(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Печать коносамента"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(306, 148);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Вид печатной формы:"), this));
    cbTip = new QComboBox(this);
    // Item order sets the form index: 1 is the sizes table, and 0 and 2 are standard forms.
    cbTip->addItems({QStringLiteral("Стандартная"), QStringLiteral("С размерами"), QStringLiteral("Стандартная c НЕТТО")});
    cbTip->setCurrentIndex(0);
    layout->addWidget(cbTip);
    cbDateKon = new QCheckBox(QStringLiteral("печатать дату коносамента"), this);
    layout->addWidget(cbDateKon);
    auto *print = new QPushButton(QStringLiteral("Печать"), this);
    print->setDefault(true);
    layout->addWidget(print);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
}

void TfSetupBll::showEvent(QShowEvent *event)
{
    // Each show returns to the first form, while the checkbox keeps its last state.
    cbTip->setCurrentIndex(0);
    QDialog::showEvent(event);
}

qv::bll::PrintOptions TfSetupBll::options() const
{
    return {cbTip->currentIndex(), cbDateKon->isChecked()};
}

std::optional<qv::bll::PrintOptions> BllWindowUi::askOptions()
{
    TfSetupBll dialog;
    if (qv::UiPrompter::standard().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}

void BllWindowUi::preview(const qv::report::PreparedReport &pages)
{
    qv::report::showPreview(pages);
}
