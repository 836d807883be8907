// qv_arrivalcmd: bills of lading from the load orders of a vessel call, one export.
#include "billcreate.h"
#include "qvUiPrompter.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Confirmation form: one label and one default button that accepts; closing through the title-bar
// button rejects, as with any QDialog.
class TfCreateKonosament : public QDialog
{
public:
    TfCreateKonosament()
    {
        setWindowTitle(QStringLiteral("Коносаменты"));
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Создать коносаменты на основе поручений?"), this));
        auto *create = new QPushButton(QStringLiteral("Создать"), this);
        create->setDefault(true);
        layout->addWidget(create);
        connect(create, &QPushButton::clicked, this, &QDialog::accept);
    }
};

class ArrivalWindowUi : public qv::arrival::ArrivalUi
{
public:
    // True only when the form was accepted through its button; any other way of closing it counts
    // as no.
    bool confirm() override
    {
        TfCreateKonosament form;
        return qv::UiPrompter::standard().exec(form) == QDialog::Accepted;
    }
    // Shown without a parent window.
    void message(const QString &text) override { qv::UiPrompter::standard().information(nullptr, text); }
};

} // namespace

// Exported entry point: only the command code and the folder are used, while the two integer
// arguments and the string array are ignored; any exception stops here.
QV_EXPORT void VslArrivalExtExecute(int32_t Cmd, intptr_t, intptr_t, IQvUnknown *Folder, const char **)
{
    try {
        ArrivalWindowUi ui;
        qv::arrival::execute(Cmd, Folder, ui);
    } catch (...) {
        // Nothing may cross into the caller; bills made before stay.
    }
}
