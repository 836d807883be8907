// A copy's lines are its own: a declaration, a contract and a receiving act
// copied in their windows, the copy's one kept line deleted, typed into,
// preceded by a new line or left as it is, then "Ок". The original stays
// exactly as it was stored; the copy holds the lines the clerk saw.
#include "customs.h"
#include "embeddedtest.h"
#include "rfforms.h"
#include "uRecAct.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Lets googletest print a QString in a failure message as its text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

// Reads a C string as UTF-8 into a QString; every query text in these tests is built through it.
QString u(const char *t) { return QString::fromUtf8(t); }

// One document family as the test meets it.
struct Family
{
    const char *name;
    // Builds a fresh form for each case, so no window state from one case reaches the next.
    std::function<std::unique_ptr<qv::HeaderItemsForm>()> make;
    // The header table and its key column, then the lines table and its column that refers back to
    // the header key; stored, richest and lineCount build their queries from these four names.
    const char *headerTable, *headerKey, *itemTable, *itemRef;
    const char *typedField; // an editable text cell of a line
    const char *numberEdit; // the header's number, which a copy starts without (or null)
};

// Only the contract names a number edit: its copy starts without agrNumber, so the script types
// COPY-1 there before saving; the other two families leave numberEdit null and skip that step.
const Family kFamilies[] = {
    {"declaration", [] { return std::unique_ptr<qv::HeaderItemsForm>(new TfGTD); }, "cstmDeclDoc", "cstmDeclDoc_id",
     "cstmDeclCargo", "cstmDeclDoc_code", "cargoDescription", nullptr},
    {"contract", [] { return std::unique_ptr<qv::HeaderItemsForm>(new TfAgreement); }, "cmrAgreement",
     "agreement_id", "cmrAgrService", "agreement_code", "serviceAmount", "agrNumber"},
    {"receiving act", [] { return std::unique_ptr<qv::HeaderItemsForm>(new TfRecAct); }, "expRecAct", "recAct_id",
     "expRaItem", "recAct_code", "cargoMark", nullptr},
};

// The four things done to the copy's single line before "Ок"; every family is run through each of
// them.
enum class Step { DeleteKept, EditKept, InsertBefore, Untouched };
// Labels for SCOPED_TRACE, so a failure names the family and the step together.
const char *stepName(Step s)
{
    switch (s) {
    case Step::DeleteKept: return "Ctrl+Del on the kept line";
    case Step::EditKept: return "the kept line typed into";
    case Step::InsertBefore: return "Ins before the kept line";
    case Step::Untouched: return "untouched";
    }
    // Reached only for a value outside the four steps.
    return "";
}

class DocumentCopies : public EmbeddedDbTest
{
protected:
    // Everything stored of one document, header and lines, as the server answers it.
    QByteArray stored(const Family &f, int key)
    {
        // Header rows, then line rows ordered by their first column, joined into one byte string;
        // comparing two such strings taken before and after the copy shows any change to the
        // original, header or line.
        return nav->list(u("select * from frwd.dbo.%1 where %2 = %3").arg(u(f.headerTable), u(f.headerKey)).arg(key))
               + nav->list(u("select * from frwd.dbo.%1 where %2 = %3 order by 1").arg(u(f.itemTable), u(f.itemRef)).arg(key));
    }
    // The document of the family with the most lines.
    int richest(const Family &f)
    {
        // Counts lines per header key; best starts at key 0, whose count reads as 0 when no header
        // has that key, so any header with a line replaces it. For example, counts {1: 3, 2: 5}
        // give 2. Ties keep whichever key the hash yields first.
        QHash<int, int> lines;
        qv::ClientDataSet &r = rows(u("select %1 from frwd.dbo.%2").arg(u(f.itemRef), u(f.itemTable)));
        for (r.first(); !r.eof(); r.next())
            ++lines[r.value(0).toInt()];
        int best = 0;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            if (it.value() > lines.value(best))
                best = it.key();
        return best;
    }
    int lineCount(const Family &f, int key)
    {
        return scalar(u("select count(*) as n from frwd.dbo.%1 where %2 = %3").arg(u(f.itemTable), u(f.itemRef)).arg(key))
            .toInt();
    }
};

// The text a grid column shows on each line.
QStringList shown(qv::DataGrid *grid, const QString &field)
{
    // Reads the model's display text row by row, which is what the clerk sees in the grid, not the
    // dataset's raw values.
    QStringList out;
    const int col = grid->columnIndex(field);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

} // namespace

TEST_F(DocumentCopies, ACopySavedNeverTouchesTheOriginalAndHoldsWhatTheClerkSaw)
{
    for (const Family &f : kFamilies) {
        for (Step step : {Step::DeleteKept, Step::EditKept, Step::InsertBefore, Step::Untouched}) {
            SCOPED_TRACE(std::string(f.name) + ": " + stepName(step));
            SetUp(); // the demo databases as they were, for every case
            const int original = richest(f);
            // The original needs at least two lines, so a copy that starts from one line differs
            // from it.
            ASSERT_GE(lineCount(f, original), 2) << "the demo " << f.name << " has too few lines";
            const QByteArray before = stored(f, original);

            std::unique_ptr<qv::HeaderItemsForm> form = f.make();
            ScriptedDialogs user;
            // Any question the form asks during the copy is answered yes, up to ten times.
            user.answers = QList<bool>(10, true);
            form->setDialogs(&user);
            QStringList seen;
            QString field = u(f.typedField);
            // Runs while the copy's window is open; its return value tells the form whether the
            // clerk accepted.
            user.script = [&] {
                QDialog *window = form->window();
                window->show();
                window->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(window));
                if (f.numberEdit) {
                    auto *number = window->findChild<QLineEdit *>(u(f.numberEdit));
                    EXPECT_NE(number, nullptr);
                    // Types a number only when the copy shows none, so a number already present is
                    // kept.
                    if (number && number->text().isEmpty()) {
                        number->setFocus();
                        QTest::keyClicks(number, u("COPY-1"));
                    }
                }
                QTableView *view = form->itemsGrid()->view();
                const int col = form->itemsGrid()->columnIndex(field);
                view->setFocus();
                view->setCurrentIndex(view->model()->index(0, col));
                EXPECT_EQ(view->model()->rowCount(), 1) << "a copy starts from one line";
                switch (step) {
                case Step::DeleteKept:
                    // Ctrl+Del on the current cell deletes the copy's only line.
                    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
                    break;
                case Step::EditKept: {
                    QTest::keyClick(view, Qt::Key_F2);
                    // F2 opens the in-cell editor, found as a QLineEdit inside the view's
                    // viewport.
                    auto *editor = view->viewport()->findChild<QLineEdit *>();
                    EXPECT_NE(editor, nullptr);
                    if (!editor)
                        break;
                    // Selecting all makes "77" replace the cell text rather than join it.
                    editor->selectAll();
                    QTest::keyClicks(editor, u("77"));
                    QTest::keyClick(editor, Qt::Key_Return);
                    break;
                }
                case Step::InsertBefore:
                    QTest::keyClick(view, Qt::Key_Insert);
                    break;
                case Step::Untouched:
                    break;
                }
                // The grid is read before "Ок", so the lines saved can be checked against what the
                // clerk saw.
                seen = shown(form->itemsGrid(), field);
                if (step == Step::DeleteKept)
                    if (const QString dir = qEnvironmentVariable("QV_TYPING_PICTURES"); !dir.isEmpty())
                        window->grab().save(dir + u("/copy_before_ok_%1.png").arg(u(f.name).replace(u' ', u'_')));
                window->findChild<QPushButton *>(u("btnOk"))->click();
                const bool accepted = window->result() == QDialog::Accepted;
                window->hide();
                return accepted;
            };
            // The folder holds only the original's key, so cmdDocCopy copies that document.
            folder->select(nav->list(u("select %1 from frwd.dbo.%2 where %1 = %3")
                                         .arg(u(f.headerKey), u(f.headerTable))
                                         .arg(original)));
            const char *res = nullptr;
            form->Execute(cmdDocCopy, 0, 0, folder.get(), res);

            EXPECT_EQ(stored(f, original), before) << "the original is exactly as it was stored";
            // No statement naming a "_drop" procedure may reach the server: the line deleted in
            // the copy must not remove a row of the original.
            EXPECT_TRUE(nav->statements.filter(u("_drop")).isEmpty()) << nav->statements.join(QStringLiteral("\n")).toStdString();
            const QList<int> keys = keysOf(res, f.headerKey);
            ASSERT_EQ(keys.size(), 1) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
            ASSERT_NE(keys[0], original);
            // The grid of the copy before "Ок" is what is stored (a new line
            // nobody typed into is not a line).
            const int blank = step == Step::InsertBefore ? 1 : 0;
            EXPECT_EQ(lineCount(f, keys[0]), seen.size() - blank);
            if (step == Step::EditKept) {
                ASSERT_EQ(seen.size(), 1);
                EXPECT_TRUE(seen[0].contains(u("77"))) << seen[0].toStdString();
                EXPECT_EQ(scalar(u("select %1 from frwd.dbo.%2 where %3 = %4")
                                     .arg(field, u(f.itemTable), u(f.itemRef))
                                     .arg(keys[0]))
                              .toString()
                              .contains(u("77")),
                          true);
            }
        }
    }
}
