#pragma once
// Every place of a form's window a user types into (each one-line edit, each
// editable cell of its grids) tried with the texts a dataset would change
// without a word: a paste longer than any field, a pasted line break, a
// number with more decimals than fields keep. Each must be refused with a
// message naming what the user sees, or reach the server (or the grid's
// dataset) exactly as typed. Typed with real key events on the focused widget.
// Tests that use it link Qt6::Test.

#include "docextension.h"
#include "fakehost.h"
#include "qv/datagrid.h"
#include "qv/datasetmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace qvtest {

// What the checks type: the long paste, the pasted line break and the extra decimals.
inline QStringList silentlyChangedTexts()
{
    return {QString(300, QChar(0x0416)), QStringLiteral("12\n34"), QStringLiteral("1.00005")};
}

// A prompter that hands the form's window to a check instead of running it.
class WindowCheck : public ScriptedDialogs
{
public:
    std::function<void(QDialog &)> onWindow;
    int exec(QDialog &dialog) override
    {
        ++runs;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        if (onWindow)
            onWindow(dialog);
        dialog.hide();
        return QDialog::Rejected;
    }
};

// The one-line edits a user can type into, in the order of the window.
inline QList<QLineEdit *> typableEdits(QWidget &window)
{
    QList<QLineEdit *> out;
    for (QLineEdit *e : window.findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(&window) || !e->isEnabled() || e->isReadOnly() || e->echoMode() != QLineEdit::Normal)
            continue;
        bool inner = false; // the edit of a combo box or of a grid cell
        for (QWidget *p = e->parentWidget(); p && p != &window; p = p->parentWidget())
            inner = inner || qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractItemView *>(p);
        if (!inner)
            out << e;
    }
    return out;
}

inline QString labelOf(QLineEdit *edit)
{
    for (QLabel *l : edit->window()->findChildren<QLabel *>())
        if (l->buddy() == edit || (edit->parentWidget() && l->buddy() == edit->parentWidget()))
            return l->text().remove(u'&');
    return edit->objectName();
}

inline QPushButton *okButton(QWidget &window)
{
    if (auto *b = window.findChild<QPushButton *>(QStringLiteral("btnOk")))
        return b;
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Ок") || b->text().compare(QStringLiteral("ok"), Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

// The editable grid columns of a window: (grid, column) in the order of the window.
inline QList<QPair<qv::DataGrid *, int>> typableCells(QWidget &window)
{
    QList<QPair<qv::DataGrid *, int>> out;
    for (qv::DataGrid *g : window.findChildren<qv::DataGrid *>()) {
        if (!g->isVisibleTo(&window) || !g->model()->isEditable())
            continue;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->columns()[c].readOnly && g->columns()[c].visible && g->model()->fieldOf(c) >= 0)
                out << qMakePair(g, c);
    }
    return out;
}

// Pastes text into the focused widget over what it holds.
inline void pasteIntoFocus(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
}

// Runs the form once per edit and text (cmd opens it: New as a rule); the
// problems found, each naming the form, the field and the text.
// Form: a document form with setDialogs() and Execute() (a DocExtension or the like).
template <class Form>
QStringList typedEditProblems(Form &form, IFolder *folder, RecordingNavigator &nav,
                                     const QString &formName, int *checked = nullptr, int cmd = cmdDocNew)
{
    QStringList problems;
    WindowCheck user;
    user.answers = QList<bool>(1000, true);
    form.setDialogs(&user);
    int editCount = -1;
    for (int k = 0; editCount < 0 || k < editCount; ++k) {
        for (const QString &text : silentlyChangedTexts()) {
            const QString shown = text.size() > 20 ? QStringLiteral("%1 знаков").arg(text.size()) : text;
            user.onWindow = [&](QDialog &window) {
                const QList<QLineEdit *> edits = typableEdits(window);
                editCount = int(edits.size());
                if (k >= editCount)
                    return;
                QLineEdit *edit = edits[k];
                const QString where = formName + QStringLiteral(" / ") + labelOf(edit) + QStringLiteral(" / «")
                                      + QString(shown).replace(u'\n', QStringLiteral("\\n")) + QStringLiteral("»: ");
                edit->setFocus();
                QApplication::processEvents();
                if (QApplication::focusWidget() != edit) {
                    problems << where + QStringLiteral("the edit does not take the focus");
                    return;
                }
                pasteIntoFocus(text);
                if (edit->text() != text)
                    problems << where + QStringLiteral("the edit shows %1 characters of %2").arg(edit->text().size()).arg(text.size());
                QPushButton *ok = okButton(window);
                if (!ok) {
                    problems << where + QStringLiteral("no Ok button");
                    return;
                }
                const qsizetype sent = nav.statements.size(), said = user.errors.size();
                QTest::mouseClick(ok, Qt::LeftButton);
                if (user.errors.size() > said) {
                    const QString message = user.errors.last();
                    if (!message.startsWith(QStringLiteral("Поле «")))
                        problems << where + QStringLiteral("refused as «%1»").arg(message);
                    if (nav.statements.size() != sent)
                        problems << where + QStringLiteral("refused, yet sent ") + nav.statements.mid(sent).join(u'\n');
                    return;
                }
                bool whole = false;
                for (qsizetype i = sent; i < nav.statements.size(); ++i)
                    whole = whole || nav.statements[i].contains(text);
                if (!whole || text.contains(u'\n'))
                    problems << where + QStringLiteral("neither refused nor sent as typed: ")
                                    + nav.statements.mid(sent).join(u'\n').left(300);
            };
            const char *res = nullptr;
            form.Execute(cmd, 0, 0, folder, res);
            if (editCount <= k)
                break;
        }
        if (editCount == 0)
            break;
    }
    user.onWindow = nullptr;
    form.setDialogs(nullptr);
    if (checked)
        *checked = std::max(editCount, 0);
    return problems;
}

// Runs the form once per editable grid column and text: a line added with
// Ins, the cell opened with F2, the text pasted, Enter.
template <class Form>
QStringList typedCellProblems(Form &form, IFolder *folder, const QString &formName,
                                     int *checked = nullptr, int cmd = cmdDocNew)
{
    QStringList problems;
    WindowCheck user;
    user.answers = QList<bool>(1000, true);
    form.setDialogs(&user);
    int cellCount = -1;
    for (int k = 0; cellCount < 0 || k < cellCount; ++k) {
        for (const QString &text : silentlyChangedTexts()) {
            const QString shown = text.size() > 20 ? QStringLiteral("%1 знаков").arg(text.size()) : text;
            user.onWindow = [&](QDialog &window) {
                const auto cells = typableCells(window);
                cellCount = int(cells.size());
                if (k >= cellCount)
                    return;
                qv::DataGrid *grid = cells[k].first;
                const int column = cells[k].second;
                const QString where = formName + QStringLiteral(" / ") + grid->columns()[column].title
                                      + QStringLiteral(" / «") + QString(shown).replace(u'\n', QStringLiteral("\\n"))
                                      + QStringLiteral("»: ");
                QTableView *view = grid->view();
                view->setFocus();
                QApplication::processEvents();
                // A line to type on, made as the clerk makes it: Ins. A grid
                // whose lines come only from a picker gets one as the picker
                // adds it, in code.
                if (grid->addsLinesByKeys()) {
                    QTest::keyClick(view, Qt::Key_Insert);
                } else {
                    qv::ClientDataSet *items = grid->model()->dataSet();
                    if (!items->append() || !items->post()) {
                        problems << where + QStringLiteral("no line to type on: ") + items->errorText();
                        return;
                    }
                    grid->refresh();
                    grid->setCurrentRow(grid->model()->rowCount() - 1);
                }
                const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
                view->setCurrentIndex(grid->model()->index(row, column));
                QTest::keyClick(view, Qt::Key_F2);
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!editor) {
                    problems << where + QStringLiteral("no cell editor opens");
                    return;
                }
                pasteIntoFocus(text);
                if (editor->text() != text)
                    problems << where + QStringLiteral("the cell shows %1 characters of %2").arg(editor->text().size()).arg(text.size());
                const qsizetype said = user.errors.size();
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
                if (user.errors.size() > said) {
                    const QString message = user.errors.last();
                    if (!message.startsWith(QStringLiteral("Поле «") + grid->columns()[column].titleLevels().join(QStringLiteral(", ")) + u'»'))
                        problems << where + QStringLiteral("refused as «%1»").arg(message);
                    return;
                }
                QString stored = grid->model()->index(row, column).data(Qt::EditRole).toString();
                if (stored.replace(u',', u'.') != text || text.contains(u'\n'))
                    problems << where + QStringLiteral("neither refused nor kept as typed: «%1»").arg(stored.left(40));
            };
            const char *res = nullptr;
            form.Execute(cmd, 0, 0, folder, res);
            if (cellCount <= k)
                break;
        }
        if (cellCount == 0)
            break;
    }
    user.onWindow = nullptr;
    form.setDialogs(nullptr);
    if (checked)
        *checked = std::max(cellCount, 0);
    return problems;
}

// Both checks on a new form of this type, opened with New; a problem more
// when the form has nothing to type into.
template <class Form>
QStringList typedTextProblemsOf(const QString &name)
{
    Form form;
    RecordingNavigator nav;
    FakeFolder folder(&nav);
    int edits = 0, cells = 0;
    QStringList problems = typedEditProblems(form, &folder, nav, name, &edits);
    problems += typedCellProblems(form, &folder, name, &cells);
    if (edits + cells == 0)
        problems << name + QStringLiteral(": nothing to type into");
    return problems;
}

} // namespace qvtest
