/*
 * Provides the memo editor dialog and the two conversions around it: field value to editor text,
 * and editor text back to the field. kindOf sorts a field into verbatim text, line-based memo or
 * blob, or none, and both conversions branch on it. EditMemoField checks the type, runs the
 * dialog, and writes back only on OK.
 */
#include "uSM_edt.h"

#include "qv/clientdataset.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfSMEdit::TfSMEdit(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Редактор текста"));
    resize(480, 320);
    edMain = new QPlainTextEdit(this);
    edMain->setTabChangesFocus(false); // tabs go into the text
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    // No button is the default or auto-default, so the dialog has none to press on Enter.
    btnOk->setDefault(false);
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *vl = new QVBoxLayout(this);
    vl->addWidget(edMain);
    vl->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace qv {

namespace {

enum class MemoKind { None, Text, Lines };

MemoKind kindOf(const ClientDataSet &ds, int field)
{
    // Out-of-range indexes count as not text, so callers need no separate check.
    if (field < 0 || field >= ds.fieldCount())
        return MemoKind::None;
    switch (ds.field(field).type) {
    case FieldType::String:
        return MemoKind::Text;
    case FieldType::Memo:
    case FieldType::Blob:
        return MemoKind::Lines;
    default:
        return MemoKind::None;
    }
}

} // namespace

QString memoEditorText(const ClientDataSet &ds, int field)
{
    const MemoKind kind = kindOf(ds, field);
    if (kind == MemoKind::None || ds.isNull(field))
        return QString();
    const QVariant v = ds.value(field);
    if (kind == MemoKind::Text)
        return v.toString();
    // A blob arrives as bytes and is read as UTF-8; CR LF and lone CR become LF, then one trailing
    // LF goes: "one\r\ntwo\r\n" gives "one\ntwo".
    QString s = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    if (s.endsWith(u'\n'))
        s.chop(1);
    return s;
}

bool applyMemoEditorText(ClientDataSet &ds, int field, const QString &text, QString *error)
{
    const MemoKind kind = kindOf(ds, field);
    if (kind == MemoKind::None) {
        if (error)
            *error = QStringLiteral("Поле не является текстовым");
        return false;
    }
    QVariant v = text;
    if (kind == MemoKind::Lines) {
        QString lines;
        // Empty text stays empty rather than becoming a single CR LF.
        if (!text.isEmpty()) {
            // Every line, the last included, ends in CR LF: "one\nthree" becomes
            // "one\r\nthree\r\n", which memoEditorText reads back unchanged.
            for (const QString &line : text.split(u'\n'))
                lines += line + QStringLiteral("\r\n");
        }
        v = ds.field(field).type == FieldType::Blob ? QVariant(lines.toUtf8()) : QVariant(lines);
    }
    // setValue fails when the dataset isn't editing; the dataset's own message is passed on.
    if (!ds.setValue(field, v)) {
        if (error)
            *error = ds.errorText();
        return false;
    }
    return true;
}

} // namespace qv

bool EditMemoField(qv::ClientDataSet &ds, int field, QWidget *owner, QString *error)
{
    if (field < 0 || field >= ds.fieldCount())
        return false;
    const qv::FieldType type = ds.field(field).type;
    // The type is checked before the dialog is built, so other types return false without showing
    // it and without setting error.
    if (type != qv::FieldType::String && type != qv::FieldType::Memo && type != qv::FieldType::Blob)
        return false;
    TfSMEdit dlg(owner);
    dlg.edMain->setPlainText(qv::memoEditorText(ds, field));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    return qv::applyMemoEditorText(ds, field, dlg.edMain->toPlainText(), error);
}
