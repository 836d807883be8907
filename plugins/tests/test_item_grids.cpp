// Every editable item grid, driven with real keys over the demo databases: a
// line inserted on any line of documents of several sizes, typed cell by cell
// with Enter or with Tab, left untouched, typed and deleted again, or added
// with Down under the last line. After "Ок" the database holds exactly the
// lines expected, in the order shown and numbered by the line rules where the grid numbers
// them, and Qt has printed no warning. A grid whose lines come only from a
// picker (the underload list) adds none with the keys: what is typed lands on
// the line the clerk stands on.
#include "qtwarnings.h"
#include "../admin/forms.h"
#include "../shipping/forms.h"
#include "customs.h"
#include "embeddedtest.h"
#include "windowclerk.h"
#include "focuskeys.h"
#include "okbutton.h"
#include "pickerwindows.h"
#include "refbooks.h"
#include "rfforms.h"
#include "uRecAct.h"
#include "vslarrival.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>

inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

// ---------------------------------------------------------------- the grids

enum class Step { Enter, Tab, Untouched, TypedThenDeleted, DownOnLast };

const char *stepName(Step s)
{
    switch (s) {
    case Step::Enter: return "Enter";
    case Step::Tab: return "Tab";
    case Step::Untouched: return "Untouched";
    case Step::TypedThenDeleted: return "TypedThenDeleted";
    case Step::DownOnLast: return "DownOnLast";
    }
    return "";
}

class ItemGrids;

// A form of either kind the grids live in: a document form of the editor
// skeleton or an administration card.
struct Form
{
    std::unique_ptr<qv::EditorForm> document;
    std::unique_ptr<TfGroup> card;
    int execute(int cmd, IFolder *folder, const char *&res)
    {
        return document ? document->Execute(cmd, 0, 0, folder, res) : card->Execute(cmd, 0, 0, folder, res);
    }
    void setDialogs(qv::UiPrompter *p)
    {
        if (document)
            document->setDialogs(p);
        else
            card->setDialogs(p);
    }
};

// One editable item grid: how a document with n lines is made, which cells a
// clerk types into a new line, and how the stored lines read back.
struct GridKind
{
    const char *name;
    std::function<Form()> make;
    // The grid's object name in the window; empty: the window's one grid.
    const char *gridName;
    const char *keyField;
    // The document the cases edit: made once per suite; its key.
    std::function<int(ItemGrids &)> document;
    // Fills the new line i (0-based) in code; it reads back as line(i).
    std::function<void(qv::ClientDataSet &items, int i)> fillLine;
    std::function<QString(int i)> line;
    // The column typing starts in, and the texts typed into it and the next
    // columns (the first is the line's label).
    const char *startField;
    QStringList typed;
    QString label; // how the typed line reads back
    // What a new line needs beyond the typed cells (a picker of the line), done
    // with real events on the line being typed.
    std::function<void(ItemGrids &, qv::DataGrid *)> finishLine;
    // The stored lines: label and number (empty where the grid numbers none),
    // in the order the grid shows them.
    const char *storedSql;
    bool numbered;
    // False where lines come only from a picker: Ins and Down add none, and
    // what is typed lands on the current line.
    bool addsLines = true;
    // An administration grid: the service catalog, as an administrator.
    bool admin = false;
    // The grid shows its lines sorted by the first typed column: a posted
    // line moves to its place, the current cell with it.
    bool sorted = false;
};

// Plays the clerk: the form's window is shown and the script runs on it.
using Clerk = WindowClerk;

class ItemGrids : public EmbeddedDbTest
{
public:
    GateNavigator &gate() { return kind && kind->admin ? *adminNav : *nav; }
    IDbGate *adminGate() { return db->adminGate(); }
    FakeFolder &folderOf() { return kind && kind->admin ? *adminFolder : *folder; }
    static void SetUpTestSuite()
    {
        EmbeddedDbTest::SetUpTestSuite();
        qv::testing::QtWarnings::start();
    }
    static void TearDownTestSuite()
    {
        qv::testing::QtWarnings::stop();
        documents.clear();
        adminFolder.reset();
        adminNav.reset();
        EmbeddedDbTest::TearDownTestSuite();
    }
    // The suite keeps one database: every case sets its document's lines itself.
    void SetUp() override
    {
        if (!nav) {
            nav = std::make_unique<GateNavigator>(db->gate());
            folder = std::make_unique<FakeFolder>(nav.get());
        }
        if (!adminNav && db->adminGate()) {
            adminNav = std::make_unique<GateNavigator>(db->adminGate());
            adminFolder = std::make_unique<FakeFolder>(adminNav.get());
            adminFolder->catalog = "service";
        }
        nav->errors.clear();
        if (adminNav)
            adminNav->errors.clear();
        qv::testing::QtWarnings::clear();
    }
    QString errors() const
    {
        QStringList all = nav->errors;
        if (adminNav)
            all += adminNav->errors;
        return all.join(u("; "));
    }

    // Runs cmd on the form; script plays the user with the window up.
    int run(Form &form, int cmd, const std::function<void(QDialog &)> &script, int key = 0, const char **res = nullptr)
    {
        form.setDialogs(&user);
        user.errors.clear();
        user.answers = {true};
        user.onWindow = [&](QDialog &window) {
            shown = &window;
            script(window);
            shown = nullptr;
        };
        if (key > 0)
            folderOf().select(packet({intField(kind->keyField)}, {{key}}));
        const char *ignored = nullptr;
        return form.execute(cmd, &folderOf(), res ? *res : ignored);
    }
    qv::DataGrid *gridOf(QWidget &window)
    {
        if (*kind->gridName)
            return window.findChild<qv::DataGrid *>(u(kind->gridName));
        const QList<qv::DataGrid *> all = window.findChildren<qv::DataGrid *>();
        return all.size() == 1 ? all.first() : nullptr;
    }
    // "Ок" pressed with the mouse.
    void pressOk(QWidget &window)
    {
        QPushButton *ok = okOf(window);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // The document's lines made afresh in code: line(0) .. line(n-1).
    void setLines(Form &form, int key, int n)
    {
        const int result = run(form, cmdDocEdit, [&](QDialog &window) {
            qv::DataGrid *grid = gridOf(window);
            ASSERT_NE(grid, nullptr);
            qv::ClientDataSet &items = *grid->model()->dataSet();
            while (!items.isEmpty()) {
                items.last();
                ASSERT_TRUE(items.remove()) << items.errorText().toStdString();
            }
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(items.append());
                kind->fillLine(items, i);
                ASSERT_TRUE(items.post()) << items.errorText().toStdString();
            }
            grid->refresh();
            pressOk(window);
        }, key);
        ASSERT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    }
    QStringList stored(int key)
    {
        qv::ClientDataSet r;
        const QString sql = u(kind->storedSql).arg(key);
        EXPECT_TRUE(r.loadPacket(gate().list(sql))) << sql.toStdString();
        QStringList out;
        for (r.first(); !r.eof(); r.next())
            out << (kind->numbered ? r.text(1) + u(":") + r.text(0) : r.text(0));
        return out;
    }

    // ---- keys to whatever has the focus, as the user presses them
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {}) { qv::testing::press(key, mods); }
    static void typeText(const QString &text) { qv::testing::typeText(text); }
    // The current cell moved to a column with Home and Right, as a clerk would.
    static void goToColumn(qv::DataGrid *grid, const QString &field)
    {
        const qv::GridColumns &cols = grid->columns();
        press(Qt::Key_Home);
        for (int c = 0; c < cols.size() && cols[c].fieldName != field; ++c)
            if (cols[c].visible)
                press(Qt::Key_Right);
        ASSERT_EQ(grid->view()->currentIndex().column(), grid->columnIndex(field));
    }

    const GridKind *kind = nullptr;
    Clerk user;
    QDialog *shown = nullptr;
    static inline std::unique_ptr<GateNavigator> adminNav;
    static inline std::unique_ptr<FakeFolder> adminFolder;
    static inline std::map<std::string, int> documents;
};

// ---------------------------------------------------------------- the cases

struct GridCase
{
    const GridKind *kind;
    int lines;
    int at; // the line Ins is pressed on (lines for Down under the last)
    Step step;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.kind->name << ", " << c.lines << " lines, at " << c.at << ", " << stepName(c.step);
}

// A new document with the given header values, saved with "Ок"; its key.
template <class T>
int newDocument(ItemGrids &t, const char *keyName, const std::vector<std::pair<const char *, QVariant>> &header)
{
    Form form{std::make_unique<T>(), nullptr};
    auto &doc = static_cast<T &>(*form.document);
    const char *res = nullptr;
    t.run(form, cmdDocNew, [&](QDialog &window) {
        qv::ClientDataSet &head = doc.docEditor().document();
        if (head.state() == qv::DataSetState::Browse)
            head.edit();
        for (const auto &[field, value] : header)
            EXPECT_TRUE(head.setValue(u(field), value)) << field;
        doc.refreshView();
        t.pressOk(window);
    }, 0, &res);
    return keysOf(res, keyName).value(0);
}

QString labelled(int i) { return u("L%1").arg(i + 1); }

// ---- the declaration's cargo
int declaration(ItemGrids &t)
{
    return newDocument<TfGTD>(t, "cstmDeclDoc_id",
                              {{"cstmDocType_code", u("ДТ")}, {"cstmDocNumber", u("10702030/141226/0000555")},
                               {"dateBegin", QDateTime(QDate(2026, 12, 14), QTime(11, 20))}});
}
void fillCargo(qv::ClientDataSet &items, int i)
{
    items.setValue(u"cstmDeclCargo_SN", i + 1);
    items.setValue(u"cstmCargo_code", u("72085100"));
    items.setValue(u"cargoDescription", u("L%1").arg(i + 1));
    items.setValue(u"cargoWeightGross", 10.0 * (i + 1));
}

// ---- the contract's services: the amount typed, the service picked
int contract(ItemGrids &t)
{
    return newDocument<TfAgreement>(t, "agreement_id",
                                    {{"agrNumber", u("С-сетка")}, {"agrStartDate", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                                     {"agrStatus", 1}, {"client_code", 3}, {"executor_code", 2}});
}
void fillService(qv::ClientDataSet &items, int i)
{
    items.setValue(u"service_code", 1);
    items.setValue(u"serviceAmount", QString::number(1000 + i + 1));
}

// The service picker run from its cell's ellipsis button with the mouse, on
// the line being typed.
void pickService(ItemGrids &t, qv::DataGrid *grid)
{
    t.gate().pickPacket = t.gate().list(u("select service_id, service_rname from frwd.dbo.vcmrService where service_id = 2"));
    const QModelIndex at = grid->model()->index(grid->currentRow(), grid->columnIndex(u("service_rname")));
    grid->view()->scrollTo(at);
    const QRect cell = grid->view()->visualRect(at);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
}

// ---- the receiving act's items (an act of its own)
int receivingAct(ItemGrids &t)
{
    return newDocument<TfRecAct>(t, "recAct_id",
                                 {{"recAct_number", u("ПА-сетка")}, {"storage_code", 1}, {"agreement_code", 1}, {"shipper_code", 3}});
}
void fillActItem(qv::ClientDataSet &items, int i)
{
    items.setValue(u"raItem_SN", i + 1);
    items.setValue(u"containerN", u("L%1").arg(i + 1));
}

// ---- the bill's goods
int bill(ItemGrids &) { return 1; }
void fillGoods(qv::ClientDataSet &items, int i)
{
    items.setValue(u"cargoMark", u("L%1").arg(i + 1));
    items.setValue(u"blgWghtGr", 10.0 * (i + 1));
}

// ---- the underload list's items: every line on the demo's load order item 1,
// told apart by the gross weight left behind
int underloadList(ItemGrids &t)
{
    return newDocument<TfUL_list>(t, "underloadList_id",
                                  {{"underloadList_number", u("СН-сетка")},
                                   {"underloadList_date", QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
                                   {"arrival_code", 2}});
}
void fillUnderloadItem(qv::ClientDataSet &items, int i)
{
    items.setValue(u"loItem_code", 1);
    items.setValue(u"uliWghtGr", i + 1);
}

// ---- the group's variables (administration)
int group(ItemGrids &t)
{
    const char *data = nullptr, *error = nullptr;
    IDbGate *admin = t.adminGate();
    if (!admin->Execute("exec service..qvGroup_write @engDescr='Grid', @rusDescr='Сетка', @prnLabel=null", data, error,
                        gateModeOpen, true)) {
        ADD_FAILURE() << (error ? error : "");
        return 0;
    }
    qv::ClientDataSet r;
    if (!r.loadPacket(QByteArray(data)))
        return 0;
    r.first();
    return r.value(0).toInt();
}
void fillVariable(qv::ClientDataSet &items, int i)
{
    items.setValue(u"varName", u("L%1").arg(i + 1));
    items.setValue(u"varValue", u("v"));
}

const GridKind kKinds[] = {
    {"DeclarationCargo", [] { return Form{std::make_unique<TfGTD>(), nullptr}; }, "grdCargoes", "cstmDeclDoc_id",
     declaration, fillCargo, labelled, "cstmDeclCargo_SN", {u("77"), u("72085200"), u("NEW"), u("12")}, u("NEW"), {},
     "select cargoDescription from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 order by cargoDescription", false},
    {"ContractServices", [] { return Form{std::make_unique<TfAgreement>(), nullptr}; }, "dbgServices", "agreement_id",
     contract, fillService, [](int i) { return QString::number(1000 + i + 1) + u("/1"); }, "serviceAmount", {u("77")},
     u("77/2"), pickService,
     "select cast(serviceAmount as int) || '/' || service_code as line from frwd.dbo.cmrAgrService "
     "where agreement_code = %1 order by serviceAmount", false},
    {"ReceivingActItems", [] { return Form{std::make_unique<TfRecAct>(), nullptr}; }, "dbgItems", "recAct_id",
     receivingAct, fillActItem, labelled, "containerN", {u("NEW"), u("22G1"), u("20"), u("5")}, u("NEW"), {},
     "select containerN, raItem_SN from frwd.dbo.vexpRaItem where recAct_code = %1 order by raItem_SN", true},
    {"BillGoods", [] { return Form{std::make_unique<TfExpBll>(), nullptr}; }, "dbgItems", "bll_id", bill, fillGoods,
     labelled, "cargoMark", {u("NEW"), u("S"), u("12"), u("10")}, u("NEW"), {},
     "select cargoMark from frwd.dbo.expBllGood where bll_code = %1 order by cargoMark", false},
    {"UnderloadItems", [] { return Form{std::make_unique<TfUL_list>(), nullptr}; }, "dbgPos", "underloadList_id",
     underloadList, fillUnderloadItem, [](int i) { return QString::number(i + 1) + u("/"); }, "uliWghtGr",
     {u("77")}, u("77/"), {},
     "select cast(uliWghtGr as int) || '/' || isnull(convert(varchar(10), cast(uliWghtNt as int)), '') as line "
     "from frwd.dbo.vexpUnderloadListItem "
     "where underloadList_code = %1 order by ulItem_id", false, false},
    {"GroupVariables", [] { return Form{nullptr, std::make_unique<TfGroup>()}; }, "", "gid", group, fillVariable,
     labelled, "varName", {u("NEW"), u("D"), u("V")}, u("NEW"), {},
     "select varName from service.dbo.qvUVariables where ucode = %1 order by varName", false, true, true, true},
};

std::vector<GridCase> allCases()
{
    std::vector<GridCase> out;
    for (const GridKind &k : kKinds)
        for (int lines : {1, 2, 3, 5, 8}) {
            for (int at = 0; at < lines; ++at)
                for (Step s : {Step::Enter, Step::Tab, Step::Untouched, Step::TypedThenDeleted})
                    out.push_back({&k, lines, at, s});
            out.push_back({&k, lines, lines, Step::DownOnLast});
        }
    return out;
}

class ItemGridCase : public ItemGrids, public ::testing::WithParamInterface<GridCase>
{
};

} // namespace

TEST_P(ItemGridCase, StoresExactlyTheLinesTyped)
{
    const GridCase c = GetParam();
    kind = c.kind;
    int &key = documents[kind->name];
    if (key == 0)
        key = kind->document(*this);
    ASSERT_GT(key, 0) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    Form form = kind->make();
    setLines(form, key, c.lines);
    if (HasFatalFailure())
        return;
    QStringList expected;
    for (int i = 0; i < c.lines; ++i)
        expected << kind->line(i);
    // Where the keys add no line, the clerk types on the line he stands on.
    const int typedOn = kind->addsLines ? c.at : std::min(c.at, c.lines - 1);

    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        grid->view()->setFocus();
        if (c.step == Step::DownOnLast) {
            grid->setCurrentRow(c.lines - 1);
            press(Qt::Key_Down);
        } else {
            grid->setCurrentRow(c.at);
            press(Qt::Key_Insert);
        }
        ASSERT_EQ(grid->currentRow(), typedOn);
        ASSERT_EQ(grid->model()->rowCount(), c.lines + (kind->addsLines ? 1 : 0));
        if (c.step != Step::Untouched) {
            goToColumn(grid, u(kind->startField));
            for (int i = 0; i < kind->typed.size(); ++i) {
                // Over what the cell holds, as a clerk types over a value.
                typeText(kind->typed[i]);
                const bool last = i + 1 == kind->typed.size();
                if (c.step == Step::Tab && !last) {
                    press(Qt::Key_Tab);
                } else {
                    press(Qt::Key_Return);
                    if (!last)
                        press(Qt::Key_Right);
                }
            }
            EXPECT_EQ(QApplication::focusWidget(), grid->view());
            auto onTypedLine = [&] {
                if (kind->sorted)
                    EXPECT_EQ(grid->model()->index(grid->currentRow(), grid->columnIndex(u(kind->startField))).data().toString(),
                              kind->typed[0]);
                else
                    EXPECT_EQ(grid->currentRow(), typedOn);
            };
            onTypedLine();
            if (kind->finishLine)
                kind->finishLine(*this, grid);
            onTypedLine();
            if (c.step == Step::TypedThenDeleted)
                press(Qt::Key_Delete, Qt::ControlModifier);
        }
        pressOk(window);
    }, key);
    // Nothing to store may still save the lines' numbers again.
    if (c.step != Step::Untouched && c.step != Step::TypedThenDeleted) {
        EXPECT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    }
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();

    if (kind->addsLines) {
        if (c.step != Step::Untouched && c.step != Step::TypedThenDeleted)
            expected.insert(c.at, kind->label);
    } else if (c.step == Step::TypedThenDeleted) {
        expected.removeAt(typedOn);
    } else if (c.step != Step::Untouched) {
        expected[typedOn] = kind->label;
    }
    QStringList got = stored(key);
    if (kind->numbered) {
        // A line inserted and stored moved the lines from it on up one; its
        // deletion leaves their numbers as they are.
        for (int i = 0; i < expected.size(); ++i)
            expected[i] = QString::number(c.step == Step::TypedThenDeleted && i >= c.at ? i + 2 : i + 1) + u(":")
                          + expected[i];
    } else {
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
    }
    EXPECT_EQ(got, expected) << gate().statements.mid(std::max(0, int(gate().statements.size()) - 30)).join(u("\n")).toStdString();
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryGrid, ItemGridCase, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<GridCase> &i) {
                             return std::string(i.param.kind->name) + "_" + std::to_string(i.param.lines) + "Lines_At"
                                    + std::to_string(i.param.at) + "_" + stepName(i.param.step);
                         });

namespace {

// Pictures of a route for a person to look at, beside the test binary.
QString shot(QWidget *window, const char *name)
{
    QDir().mkpath(u("item-grid-shots"));
    const QString path = QDir(u("item-grid-shots")).absoluteFilePath(u(name) + u(".png"));
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    return path;
}

class ItemGridRoutes : public ItemGrids
{
};

} // namespace

// The declaration with two cargo lines: line 2 clicked, Ins, F2, "77", Enter,
// then the next cells with Right and typing; the cargo of line 1 keeps its
// values and the new line holds what was typed.
TEST_F(ItemGridRoutes, DeclarationInsertOnTheSecondLine)
{
    kind = &kKinds[0];
    const int key = declaration(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    setLines(form, key, 2);
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        const QModelIndex second = grid->model()->index(1, 0);
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(second).center());
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        press(Qt::Key_Insert);
        press(Qt::Key_F2);
        typeText(u("77"));
        press(Qt::Key_Return);
        EXPECT_EQ(grid->currentRow(), 1);
        press(Qt::Key_Right);
        typeText(u("72085200"));
        press(Qt::Key_Tab);
        typeText(u("NEW"));
        press(Qt::Key_Tab);
        typeText(u("12"));
        press(Qt::Key_Return);
        EXPECT_EQ(grid->currentRow(), 1);
        shot(&window, "declaration-insert-on-line-2");
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString();
    qv::ClientDataSet &r = rows(u("select cstmDeclCargo_SN, cstmCargo_code, cargoDescription, cargoWeightGross "
                                  "from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 order by cstmDeclCargo_SN").arg(key));
    QStringList got;
    for (r.first(); !r.eof(); r.next())
        got << QStringList{r.text(0), r.text(1), r.text(2), r.text(3)}.join(u("|"));
    EXPECT_EQ(got, QStringList({u("1|72085100|L1|10"), u("2|72085100|L2|20"), u("77|72085200|NEW|12")}));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

// The contract's services: Ins on line 2, the amount typed, then the service
// picker from its cell's button: the pick lands on the new line.
TEST_F(ItemGridRoutes, ContractPickOnTheNewLine)
{
    kind = &kKinds[1];
    const int key = contract(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    setLines(form, key, 2);
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        grid->view()->setFocus();
        grid->setCurrentRow(1);
        press(Qt::Key_Insert);
        goToColumn(grid, u("serviceAmount"));
        typeText(u("77"));
        press(Qt::Key_Return);
        pickService(*this, grid);
        EXPECT_EQ(grid->currentRow(), 1);
        shot(&window, "contract-pick-on-new-line-2");
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString();
    qv::ClientDataSet &r = rows(u("select cast(serviceAmount as int) || '/' || service_code as line from frwd.dbo.cmrAgrService "
                                  "where agreement_code = %1 order by agrService_id").arg(key));
    QStringList got;
    for (r.first(); !r.eof(); r.next())
        got << r.text(0);
    EXPECT_EQ(got, QStringList({u("1001/1"), u("1002/1"), u("77/2")}));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

// The group card's variables: line 2 clicked, Ins, the name, description and
// value typed with Tab between them; the line waits for its value, then is
// stored whole, and the variables already there keep theirs.
TEST_F(ItemGridRoutes, GroupVariableTypedOnANewLine)
{
    kind = &kKinds[5];
    ASSERT_STREQ(kind->name, "GroupVariables");
    const int key = group(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    setLines(form, key, 2);
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        const QModelIndex second = grid->model()->index(1, 0);
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(second).center());
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        press(Qt::Key_Insert);
        EXPECT_EQ(grid->currentRow(), 1);
        typeText(u("NEW"));
        press(Qt::Key_Tab);
        typeText(u("D"));
        press(Qt::Key_Tab);
        typeText(u("V"));
        press(Qt::Key_Return);
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
        // The memo under the grid shows the value of the variable the clerk is on.
        auto *memo = window.findChild<QPlainTextEdit *>();
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toPlainText(), u("V"));
        shot(&window, "group-variable-on-new-line-2");
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    qv::ClientDataSet r;
    ASSERT_TRUE(r.loadPacket(gate().list(
        u("select varName || '|' || isnull(varDescr, '') || '|' || varValue as line from service.dbo.qvUVariables "
          "where ucode = %1 order by varName").arg(key))));
    QStringList got;
    for (r.first(); !r.eof(); r.next())
        got << r.text(0);
    EXPECT_EQ(got, QStringList({u("L1||v"), u("L2||v"), u("NEW|D|V")}));
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------- "Применить", then a line

namespace {

enum class Origin { New, Copy, StoredAfterIns };
enum class After { Change, Remove, Insert };

const char *originName(Origin o)
{
    switch (o) {
    case Origin::New: return "New";
    case Origin::Copy: return "Copy";
    case Origin::StoredAfterIns: return "StoredAfterIns";
    }
    return "";
}
const char *afterName(After a)
{
    switch (a) {
    case After::Change: return "Change";
    case After::Remove: return "CtrlDel";
    case After::Insert: return "Ins";
    }
    return "";
}

// What the cases of one grid need beyond its GridKind: the header of a new
// document, the cell a change types into, and how a line of the grid's
// dataset reads as the stored query reads it back.
struct ApplyKind
{
    const GridKind *kind;
    std::function<std::unique_ptr<qv::EditorForm>()> make;
    std::vector<std::pair<const char *, QVariant>> header;
    const char *changeField;
    QString changeText;
    std::function<QString(qv::ClientDataSet &)> labelOf;
    bool copies = true;
};

QString textOf(qv::ClientDataSet &d, const char *field) { return d.text(d.fieldIndex(u(field))); }

// The load order's lines come from the act items' picker and its grid takes
// no typing: a line is changed through the editor as the picker changes it,
// and Ins adds none.
int loadOrder(ItemGrids &t)
{
    return newDocument<TfLoadOrder>(t, "loadOrder_id",
                                    {{"loadOrder_number", u("П-применить")}, {"arrival_code", 2}, {"shipper_code", 3},
                                     {"loadInst_code", 1}});
}
void fillOrderItem(qv::ClientDataSet &items, int i)
{
    items.setValue(u"loItem_SN", i + 1);
    items.setValue(u"raItem_code", i % 2 + 1); // the demo act's two items
    items.setValue(u"loiWghtGr", 10.0 * (i + 1));
}
const GridKind kLoadOrderKind = {
    "LoadOrderItems", [] { return Form{std::make_unique<TfLoadOrder>(), nullptr}; }, "dbgLoItem", "loadOrder_id",
    loadOrder, fillOrderItem, [](int i) { return QString::number(10 * (i + 1)); }, "loiWghtGr", {}, QString(), {},
    "select cast(loiWghtGr as int) as w from frwd.dbo.expLoadOrderItem where loadOrder_code = %1", false, false};

const ApplyKind kApplyKinds[] = {
    {&kKinds[0], [] { return std::make_unique<TfGTD>(); },
     {{"cstmDocType_code", u("ДТ")}, {"cstmDocNumber", u("10702030/151226/0000777")},
      {"dateBegin", QDateTime(QDate(2026, 12, 15), QTime(9, 0))}},
     "cargoDescription", u("CHG"), [](qv::ClientDataSet &d) { return textOf(d, "cargoDescription"); }},
    {&kKinds[1], [] { return std::make_unique<TfAgreement>(); },
     {{"agrNumber", u("С-применить")}, {"agrStartDate", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}, {"agrStatus", 1},
      {"client_code", 3}, {"executor_code", 2}},
     "serviceAmount", u("55"),
     [](qv::ClientDataSet &d) {
         return QString::number(d.value(u"serviceAmount").toDouble(), 'f', 0) + u("/") + textOf(d, "service_code");
     }},
    {&kKinds[2], [] { return std::make_unique<TfRecAct>(); },
     {{"recAct_number", u("ПА-применить")}, {"storage_code", 1}, {"agreement_code", 1}, {"shipper_code", 3}},
     "containerN", u("CHG"), [](qv::ClientDataSet &d) { return textOf(d, "containerN"); }},
    {&kKinds[3], [] { return std::make_unique<TfExpBll>(); },
     {{"bllNumber", u("К-применить")}, {"arrival_code", 2}},
     "cargoMark", u("CHG"), [](qv::ClientDataSet &d) { return textOf(d, "cargoMark"); }},
    {&kKinds[4], [] { return std::make_unique<TfUL_list>(); },
     {{"underloadList_number", u("СН-применить")}, {"underloadList_date", QDateTime(QDate(2026, 12, 15), QTime(0, 0))},
      {"arrival_code", 2}},
     "uliWghtGr", u("55"),
     [](qv::ClientDataSet &d) {
         return QString::number(d.value(u"uliWghtGr").toDouble(), 'f', 0) + u("/")
                + (d.isNull(d.fieldIndex(u"uliWghtNt")) ? QString() : QString::number(d.value(u"uliWghtNt").toDouble(), 'f', 0));
     }},
    {&kLoadOrderKind, [] { return std::make_unique<TfLoadOrder>(); },
     {{"loadOrder_number", u("П-применить")}, {"arrival_code", 2}, {"shipper_code", 3}, {"loadInst_code", 1}},
     nullptr, u("55"), [](qv::ClientDataSet &d) { return QString::number(d.value(u"loiWghtGr").toDouble(), 'f', 0); }},
};

struct ApplyCase
{
    const ApplyKind *kind;
    Origin origin;
    After after;
};

void PrintTo(const ApplyCase &c, std::ostream *os)
{
    *os << c.kind->kind->name << ", " << originName(c.origin) << ", " << afterName(c.after);
}

class ApplyThenEdit : public ItemGrids, public ::testing::WithParamInterface<ApplyCase>
{
public:
    // The lines the grid shows, as the stored query reads them back.
    QStringList shownLines(qv::DataGrid *grid, const ApplyKind &k)
    {
        qv::ClientDataSet &items = *grid->model()->dataSet();
        QStringList out;
        const qv::Bookmark keep = items.isEmpty() ? qv::Bookmark{} : items.bookmark();
        // The number a numbered grid shows in its first column.
        const int number = items.fieldIndex(grid->columns().value(0).fieldName);
        for (items.first(); !items.eof(); items.next()) {
            const QString label = k.labelOf(items);
            out << (kind->numbered ? items.text(number) + u(":") + label : label);
        }
        if (keep.isValid())
            items.gotoBookmark(keep);
        if (!kind->numbered)
            std::sort(out.begin(), out.end());
        return out;
    }
    QStringList storedSorted(int key)
    {
        QStringList got = stored(key);
        if (!kind->numbered)
            std::sort(got.begin(), got.end());
        return got;
    }
    // A new line typed with the keys on the current line, as the clerk types it.
    void typeNewLine(qv::DataGrid *grid)
    {
        press(Qt::Key_Insert);
        goToColumn(grid, u(kind->startField));
        for (int i = 0; i < kind->typed.size(); ++i) {
            typeText(kind->typed[i]);
            press(Qt::Key_Return);
            if (i + 1 < kind->typed.size())
                press(Qt::Key_Right);
        }
        if (kind->finishLine)
            kind->finishLine(*this, grid);
    }
    void pressApply(QWidget &window)
    {
        auto *apply = window.findChild<QPushButton *>(u("btnApply"));
        ASSERT_NE(apply, nullptr);
        QTest::mouseClick(apply, Qt::LeftButton);
    }
};

std::vector<ApplyCase> applyCases()
{
    std::vector<ApplyCase> out;
    for (const ApplyKind &k : kApplyKinds)
        for (Origin o : {Origin::New, Origin::Copy, Origin::StoredAfterIns})
            for (After a : {After::Change, After::Remove, After::Insert})
                if (o != Origin::Copy || k.copies)
                    out.push_back({&k, o, a});
    return out;
}

} // namespace

// "Применить" stores the lines; a change, a Ctrl+Del or a new line after it is
// saved by "Ок" under the same document, and no other document is touched.
TEST_P(ApplyThenEdit, TheNextSaveKeepsTheLinesApplyStored)
{
    const ApplyCase c = GetParam();
    const ApplyKind &k = *c.kind;
    kind = k.kind;
    // A stored document of two lines: the one edited, or the original a copy is made of.
    int source = 0;
    QStringList sourceLines;
    if (c.origin != Origin::New) {
        source = kind->document(*this);
        ASSERT_GT(source, 0) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
        Form seed = kind->make();
        setLines(seed, source, 2);
        if (HasFatalFailure())
            return;
        sourceLines = storedSorted(source);
    }
    Form form{k.make(), nullptr};
    QStringList expected;
    const int cmd = c.origin == Origin::New ? cmdDocNew : c.origin == Origin::Copy ? cmdDocCopy : cmdDocEdit;
    const char *res = nullptr;
    const int result = run(form, cmd, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        qv::ClientDataSet &items = *grid->model()->dataSet();
        // A new document's header, or what a copy clears (its number).
        if (c.origin != Origin::StoredAfterIns) {
            qv::ClientDataSet &head = form.document->docEditor().document();
            if (head.state() == qv::DataSetState::Browse)
                head.edit();
            for (const auto &[field, value] : k.header)
                ASSERT_TRUE(head.setValue(u(field), value)) << field;
            form.document->refreshView();
        }
        grid->view()->setFocus();
        // The line "Применить" stores: typed with the keys on a new line where
        // the keys add lines, else given as a picker gives it.
        // A copy that starts without lines gets one as a new document does.
        if (c.origin != Origin::Copy || items.isEmpty()) {
            if (kind->addsLines) {
                if (!items.isEmpty())
                    grid->setCurrentRow(0);
                typeNewLine(grid);
            } else if (items.isEmpty()) {
                ASSERT_TRUE(items.append());
                kind->fillLine(items, 0);
                ASSERT_TRUE(items.post()) << items.errorText().toStdString();
                grid->refresh();
            }
        }
        const int line = std::max(0, grid->currentRow());
        ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
        pressApply(window);
        ASSERT_TRUE(user.errors.isEmpty()) << "Применить: " << user.errors.join(u("; ")).toStdString();

        grid->view()->setFocus();
        grid->setCurrentRow(line);
        switch (c.after) {
        case After::Change:
            if (k.changeField) {
                goToColumn(grid, u(k.changeField));
                typeText(k.changeText);
                press(Qt::Key_Return);
            } else {
                // As the act items' picker changes a line: in the editor's dataset.
                ASSERT_TRUE(items.edit());
                ASSERT_TRUE(items.setValue(u(kind->startField), k.changeText.toDouble()));
                ASSERT_TRUE(items.post()) << items.errorText().toStdString();
                QCoreApplication::processEvents();
            }
            break;
        case After::Remove:
            press(Qt::Key_Delete, Qt::ControlModifier);
            break;
        case After::Insert:
            if (kind->addsLines) {
                typeNewLine(grid);
            } else {
                // Lines come only from a picker: Ins adds none.
                press(Qt::Key_Insert);
                EXPECT_EQ(items.state(), qv::DataSetState::Browse);
            }
            break;
        }
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
        expected = shownLines(grid, k);
        pressOk(window);
    }, source, &res);
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
    EXPECT_NE(result, resFailed) << errors().toStdString();
    const int key = c.origin == Origin::StoredAfterIns ? source : keysOf(res, kind->keyField).value(0);
    ASSERT_GT(key, 0) << errors().toStdString();
    EXPECT_EQ(storedSorted(key), expected)
        << gate().statements.mid(std::max(0, int(gate().statements.size()) - 30)).join(u("\n")).toStdString();
    if (c.origin == Origin::Copy)
        EXPECT_EQ(storedSorted(source), sourceLines) << "the original of the copy";
    EXPECT_TRUE(qv::testing::QtWarnings::seen().isEmpty()) << qv::testing::QtWarnings::seen().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryItemEditor, ApplyThenEdit, ::testing::ValuesIn(applyCases()),
                         [](const ::testing::TestParamInfo<ApplyCase> &i) {
                             return std::string(i.param.kind->kind->name) + "_" + originName(i.param.origin) + "_"
                                    + afterName(i.param.after);
                         });

// ---------------------------------------------------------------- a cell being typed, then a header picker

namespace {

struct CellThenPicker
{
    int kind;               // into kKinds
    const char *cellField;  // the cell typed into, its editor left open
    const char *typed;
    const char *button;     // the header picker's "…"
    const char *pickSql;    // what the list answers when something is picked
    const char *readBack;   // the typed cell of the document's first line
    bool picked;            // picked, or the list left with Esc
};

void PrintTo(const CellThenPicker &c, std::ostream *os)
{
    *os << kKinds[c.kind].name << ", " << c.cellField << ", " << c.button << (c.picked ? ", picked" : ", Esc");
}

const CellThenPicker kCellThenPicker[] = {
    {0, "cargoDescription", "TYPED", "dbeCstmDocTypeDescrButton",
     "select cstmDocType_id, cstmDocType_descr from frwd.dbo.cstmDocType order by cstmDocType_id",
     "select cargoDescription from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 order by cstmDeclCargo_SN", true},
    {0, "cargoDescription", "TYPED", "dbeCstmDocTypeDescrButton", "",
     "select cargoDescription from frwd.dbo.cstmDeclCargo where cstmDeclDoc_code = %1 order by cstmDeclCargo_SN", false},
    {1, "serviceAmount", "4321", "dbeClientButton", "select partner_id, partner_rname from frwd.dbo.vrefPartner where partner_id = 3",
     "select cast(serviceAmount as int) as a from frwd.dbo.cmrAgrService where agreement_code = %1 order by agrService_id", true},
    {1, "serviceAmount", "4321", "dbeClientButton", "",
     "select cast(serviceAmount as int) as a from frwd.dbo.cmrAgrService where agreement_code = %1 order by agrService_id", false},
    {2, "cargoMark", "MARK9", "dbeStorageNameButton",
     "select storage_id, storage_name, storage_sname from frwd.dbo.refStorage where storage_id = 1",
     "select cargoMark from frwd.dbo.vexpRaItem where recAct_code = %1 order by raItem_SN", true},
    {2, "cargoMark", "MARK9", "dbeStorageNameButton", "",
     "select cargoMark from frwd.dbo.vexpRaItem where recAct_code = %1 order by raItem_SN", false},
};

class CellThenPickerCase : public ItemGrids, public ::testing::WithParamInterface<CellThenPicker>
{
protected:
    void TearDown() override
    {
        gate().pickResult = resOk;
        gate().pickPacket.clear();
    }
};

} // namespace

// F2 on a line's cell, text typed and the editor left open, then a click on a
// header "…" (which takes no focus): what was typed is stored by "Ок",
// whether something was picked or the list was left with Esc.
TEST_P(CellThenPickerCase, TheOpenCellIsKeptThroughThePicker)
{
    const CellThenPicker c = GetParam();
    kind = &kKinds[c.kind];
    const int key = kind->document(*this);
    ASSERT_GT(key, 0) << errors().toStdString();
    Form form = kind->make();
    setLines(form, key, 2);
    if (HasFatalFailure())
        return;
    const int picksBefore = gate().picks.size();
    const int result = run(form, cmdDocEdit, [&](QDialog &window) {
        qv::DataGrid *grid = gridOf(window);
        ASSERT_NE(grid, nullptr);
        grid->view()->setFocus();
        grid->setCurrentRow(0);
        goToColumn(grid, u(c.cellField));
        press(Qt::Key_F2);
        typeText(u(c.typed));
        ASSERT_NE(QApplication::focusWidget(), grid->view()) << "the cell editor is open";
        if (c.picked) {
            gate().pickPacket = gate().list(u(c.pickSql));
            gate().pickResult = resOk;
        } else {
            gate().pickResult = resCancelled;
        }
        auto *button = window.findChild<QToolButton *>(u(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(gate().picks.size(), picksBefore + 1) << "the picker ran";
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u("; ")).toStdString();
        shot(&window, (std::string("cell-then-picker-") + kind->name + (c.picked ? "-picked" : "-esc")).c_str());
        pressOk(window);
    }, key);
    EXPECT_EQ(result, resChanged) << errors().toStdString() << user.errors.join(u("; ")).toStdString();
    qv::ClientDataSet &r = rows(u(c.readBack).arg(key));
    r.first();
    EXPECT_EQ(r.text(0), u(c.typed));
}

INSTANTIATE_TEST_SUITE_P(HeaderPickers, CellThenPickerCase, ::testing::ValuesIn(kCellThenPicker),
                         [](const ::testing::TestParamInfo<CellThenPicker> &i) {
                             return std::string(kKinds[i.param.kind].name) + (i.param.picked ? "_Picked" : "_Esc");
                         });

// The act's header pickers take the form's one command path: a waybill date
// typed half ("0503") stops the shipper's list with the message naming the
// field, and nothing is picked.
TEST_F(ItemGridRoutes, ActPickerWaitsForAHalfTypedDate)
{
    kind = &kKinds[2];
    const int key = receivingAct(*this);
    ASSERT_GT(key, 0);
    Form form = kind->make();
    const int picksBefore = gate().picks.size();
    user.answers = {true};
    run(form, cmdDocEdit, [&](QDialog &window) {
        auto *date = window.findChild<QLineEdit *>(u("dbeWaybillDate"));
        ASSERT_NE(date, nullptr);
        QTest::mouseClick(date, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), date);
        typeText(u("0503"));
        auto *button = window.findChild<QToolButton *>(u("dbeShipperRnameButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(gate().picks.size(), picksBefore) << "the list never opened";
        ASSERT_EQ(user.errors.size(), 1);
        EXPECT_TRUE(user.errors[0].contains(u("накладн"))) << user.errors[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), date);
        window.reject();
    }, key);
}

// ---------------------------------------------------------------- the picker key

namespace {

class PickerKeys : public ItemGrids, public ::testing::WithParamInterface<PickerWindow>
{
};

// The edit a "…" belongs to: the one line edit of the row the button sits in.
QLineEdit *editOf(QToolButton *button)
{
    const QList<QLineEdit *> edits = button->parentWidget()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
    return edits.size() == 1 ? edits.first() : nullptr;
}

} // namespace

// Every field with a "…" names the picker key in its tooltip, and F4 or
// Alt+Down on it presses its button, so that a clerk without a mouse fills it;
// the Tab order the form keeps is not changed for it.
TEST_P(PickerKeys, EveryPickerOpensFromItsField)
{
    const PickerWindow w = GetParam();
    Form form{w.make(), nullptr};
    int fields = 0;
    run(form, cmdDocNew, [&](QDialog &window) {
        for (QToolButton *button : window.findChildren<QToolButton *>()) {
            if (button->text() != u("…") || !button->isVisible())
                continue;
            QLineEdit *edit = editOf(button);
            if (!edit || button->toolTip() == u("Календарь"))
                continue;
            ++fields;
            const std::string name = edit->objectName().toStdString();
            EXPECT_TRUE(edit->toolTip().contains(qv::kPickerKeyHint)) << name << ": " << edit->toolTip().toStdString();
            EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus || button->focusPolicy() & Qt::TabFocus)
                << name << ": the keyboard reaches neither the field nor its button";
            if (!(edit->focusPolicy() & Qt::TabFocus))
                continue;
            // The key is watched, not the command behind it: that is the
            // button's, tried by the pickers' own cases.
            QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(button, &QToolButton::clicked);
            edit->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), edit) << name;
            press(Qt::Key_F4);
            press(Qt::Key_Down, Qt::AltModifier);
            EXPECT_EQ(clicks.size(), 2) << name;
        }
        window.reject();
    });
    EXPECT_GT(fields, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, PickerKeys, ::testing::ValuesIn(pickerWindows()),
                         [](const ::testing::TestParamInfo<PickerWindow> &i) { return std::string(i.param.name); });

// The flag of a vessel call and the client of a contract, whose "…" the Tab
// order passes by: Tab reaches the field, F4 opens the list and what is picked
// is shown.
TEST_F(ItemGridRoutes, ThePickerKeyFillsAFieldTheTabOrderReaches)
{
    struct Route
    {
        std::function<std::unique_ptr<qv::EditorForm>()> make;
        const char *edit;
        const char *pickSql;
        const char *shown;
    };
    const Route routes[] = {
        {[] { return std::make_unique<TfVslArrival>(); }, "dbeFlag",
         "select country_a2id, country_rname, country_ename from frwd.dbo.refCountry order by country_a2id", "flag_ename"},
        {[] { return std::make_unique<TfAgreement>(); }, "dbeClient",
         "select partner_id, partner_rname from frwd.dbo.vrefPartner where partner_id = 3", "client_rname"},
    };
    for (const Route &r : routes) {
        Form form{r.make(), nullptr};
        gate().pickPacket = gate().list(u(r.pickSql));
        const int picksBefore = gate().picks.size();
        run(form, cmdDocNew, [&](QDialog &window) {
            auto *edit = window.findChild<QLineEdit *>(u(r.edit));
            ASSERT_NE(edit, nullptr) << r.edit;
            // Tab from the first field until the edit has the focus (Ctrl+Tab
            // out of a memo, where Tab is a character).
            for (int i = 0; i < 40 && QApplication::focusWidget() != edit; ++i)
                press(Qt::Key_Tab, qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()) ? Qt::ControlModifier
                                                                                               : Qt::NoModifier);
            ASSERT_EQ(QApplication::focusWidget(), edit) << r.edit;
            press(Qt::Key_F4);
            EXPECT_EQ(gate().picks.size(), picksBefore + 1) << r.edit;
            EXPECT_FALSE(edit->text().isEmpty()) << r.edit;
            EXPECT_EQ(edit->text(), form.document->docEditor().document().text(
                                        form.document->docEditor().document().fieldIndex(u(r.shown))));
            window.reject();
        });
        gate().pickPacket.clear();
    }
}
