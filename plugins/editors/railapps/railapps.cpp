#include "railapps.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using qv::Field;
using qv::FieldType;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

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
    return desc;
}

} // namespace railapps

// ============================================================================ Gu12Editor

Gu12Editor::Gu12Editor()
    : RecordEditor(railapps::gu12Spec())
{
}

bool Gu12Editor::keyReplyOk(const QByteArray &reply)
{
    m_buffer.close();
    if (!m_buffer.loadPacket(reply) || m_buffer.fieldCount() < 1 || m_buffer.recordCount() != 1)
        return false;
    m_buffer.first();
    bool ok = false;
    const qlonglong key = m_buffer.value(0).toLongLong(&ok);
    return ok && key != 0;
}

bool Gu12Editor::saveDocument()
{
    if (!postEdits(nullptr))
        return false;
    if (!m_doc.isActive() || m_doc.isEmpty())
        return true;
    const int key = m_doc.fieldIndex(m_spec.keyField);
    const bool isNew = m_doc.isNull(key);
    if (m_doc.changeCount() == 0 && !isNew)
        return true;
    QByteArray reply;
    if (!m_sql.open(saveStatement(), &reply) || !keyReplyOk(reply))
        return false;
    if (isNew && (!m_doc.edit() || !m_doc.setValue(key, m_buffer.value(0)) || !m_doc.post())) {
        m_doc.cancel();
        return false;
    }
    m_doc.mergeChangeLog();
    return recordKey(m_doc.value(key));
}

// ============================================================================ TfGU12

TfGU12::TfGU12()
{
    window()->setWindowTitle(s("Заявка ГУ-12"));
    auto *panel = addPanel(s("Общие сведения"));
    const QString numberHint = s("номер заявки");
    QLineEdit *number = addText(panel, s("ГУ-12 №"), s("gu12doc_number"));
    number->setToolTip(numberHint);
    addText(panel, s("дата"), s("gu12doc_regDate"))->setToolTip(s("дата заявки"));
    // The second row: what the application declares for carriage.
    auto *declared = new QWidget(panel->body());
    auto *row = new QHBoxLayout(declared);
    row->setContentsMargins(0, 0, 0, 0);
    auto addNumber = [&](const char *label, const char *field) {
        auto *edit = new QLineEdit(declared);
        edit->setObjectName(s(field));
        edit->setToolTip(numberHint);
        binder().bindText(edit, s(field));
        row->addWidget(new QLabel(s(label), declared));
        row->addWidget(edit);
    };
    addNumber("вагонов", "gu12_rwCarCount");
    addNumber("вес", "gu12_crgWghtNt");
    formOf(panel)->addRow(s("заявленно к перевозке"), declared);
    setFirstFocus(number);
    setFixedDialog();
}

int32_t TfGU12::Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res)
{
    const int32_t code = EditorForm::Execute(Cmd, Param1, Param2, Host, Res);
    if (Cmd == cmdGetStatus && code == resOk && Res) {
        m_gu12Status = *reinterpret_cast<const TExtentionStatus *>(Res);
        if (m_editor.selectedCount() == 1)
            m_gu12Status.Commands |= cmdDocPrint;
        Res = reinterpret_cast<const char *>(&m_gu12Status);
    }
    return code;
}
