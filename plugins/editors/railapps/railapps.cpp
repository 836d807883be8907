/*
 * Describes the GU-12 application record, with its key, three stored procedures, five fields, save
 * parameters and the fields a copy empties, and builds a one-panel form over it. The number and
 * date each get a form row. The wagon count and weight share a second row built by hand, each with
 * a caption whose buddy is its edit. Printing is offered only when exactly one application is
 * selected.
 */
#include "railapps.h"
#include "docwords.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using qv::Field;
using qv::FieldType;

using namespace qv::words;

namespace railapps {

qv::RecordSpec gu12Spec()
{
    qv::RecordSpec desc;
    desc.keyField = s("gu12doc_id");
    desc.getProc = s("rwGU12doc_get");
    desc.saveProc = s("rwGU12doc_save");
    desc.dropProc = s("rwGU12doc_drop");
    desc.fields = {Field(s("gu12doc_id"), FieldType::Integer), Field(s("gu12doc_number"), FieldType::String, 40),
                   Field(s("gu12doc_regDate"), FieldType::DateTime), Field(s("gu12_rwCarCount"), FieldType::Integer),
                   Field(s("gu12_crgWghtNt"), FieldType::BCD, 3, 12)};
    desc.saveParams = {s("gu12doc_id"), s("gu12doc_number"), s("gu12doc_regDate"), s("gu12_rwCarCount"),
                       s("gu12_crgWghtNt")};
    // A copy starts as an empty application.
    desc.copyClears = {s("gu12doc_number"), s("gu12doc_regDate"), s("gu12_rwCarCount"), s("gu12_crgWghtNt")};
    desc.saveAnswersKeyFirst = true;
    return desc;
}

} // namespace railapps

// ============================================================================ Gu12Editor

Gu12Editor::Gu12Editor()
    : RecordEditor(railapps::gu12Spec())
{
}

// ============================================================================ TfGU12

TfGU12::TfGU12()
    : RecordForm(std::make_unique<Gu12Editor>())
{
    window()->setObjectName(s("TfGU12"));
    window()->setWindowTitle(s("Заявка ГУ-12"));
    auto *panel = addPanel(s("Общие сведения"));
    const QString numberHint = s("номер заявки");
    QLineEdit *number = addText(panel, s("ГУ-12 №"), s("gu12doc_number"));
    number->setToolTip(numberHint);
    addDate(panel, s("дата"), s("gu12doc_regDate"), true)->setToolTip(s("дата заявки"));
    // The second row: what the application declares for carriage.
    auto *declared = new QWidget(panel->body());
    auto *row = new QHBoxLayout(declared);
    row->setContentsMargins(0, 0, 0, 0);
    // The lambda captures by reference, which is sound because it runs only inside this
    // constructor. It gives each edit its field name as object name and binds it with the label as
    // the third argument.
    auto addNumber = [&](const char *label, const char *field) {
        auto *edit = new QLineEdit(declared);
        edit->setObjectName(s(field));
        edit->setToolTip(numberHint);
        binder().bindText(edit, s(field), s(label));
        auto *caption = new QLabel(s(label), declared);
        caption->setBuddy(edit);
        row->addWidget(caption);
        row->addWidget(edit);
    };
    addNumber("вагонов", "gu12_rwCarCount");
    addNumber("вес", "gu12_crgWghtNt");
    formOf(panel)->addRow(s("заявленно к перевозке"), declared);
    // Focus starts on the number, not the date or the numeric edits.
    setFirstFocus(number);
    setFixedDialog();
}

Gu12Editor &TfGU12::editor()
{
    return static_cast<Gu12Editor &>(RecordForm::editor());
}

int32_t TfGU12::extraCommands(int count)
{
    // Printing is offered for one application; the command itself stays unsupported.
    return count == 1 ? cmdDocPrint : 0;
}
