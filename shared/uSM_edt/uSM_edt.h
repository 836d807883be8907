#pragma once
// The memo text editor dialog and the routine that edits a text, memo or blob
// field of a dataset in it.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace qv {
class ClientDataSet;
}

class TfSMEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfSMEdit(QWidget *parent = nullptr);

    QPlainTextEdit *edMain = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

namespace qv {

// The text the editor starts with: a text field as it is; a memo or blob as
// lines (line ends of either kind, the last one dropped).
QString memoEditorText(const ClientDataSet &ds, int field);
// Writes the editor's text back: a text field as it is; a memo or blob as lines,
// each ended by CR LF, as the stored memos already are. The dataset must be
// editing; false with the dataset's message otherwise.
bool applyMemoEditorText(ClientDataSet &ds, int field, const QString &text, QString *error = nullptr);

} // namespace qv

// Edits the field in a TfSMEdit owned by owner; true when OK wrote the value.
// Serves text, memo and blob fields; other types are left alone (false).
bool EditMemoField(qv::ClientDataSet &ds, int field, QWidget *owner, QString *error = nullptr);
