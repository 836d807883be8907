#pragma once
// The dialog that changes the user's server password.

#include <QDialog>

class INavigator;
class QLineEdit;

namespace qv {
class UiPrompter;
}

class TfChangePsw : public QDialog
{
    Q_OBJECT
public:
    // nav sends the statement (and shows its error); dialogs shows the checks'
    // messages. Both must outlive the dialog.
    TfChangePsw(INavigator &nav, qv::UiPrompter &dialogs, QWidget *parent = nullptr);

    QLineEdit *edCurPsw = nullptr;
    QLineEdit *edNewPsw = nullptr;
    QLineEdit *edConfirm = nullptr;

    // "Ок": the checks, then the statement; closes with OK on success.
    void btnOkClick();

private:
    INavigator &m_nav;
    qv::UiPrompter &m_dialogs;
};
