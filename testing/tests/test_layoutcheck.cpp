// The layout check must see what a user sees: a cut button, two widgets on
// top of each other, a grid with no room for rows; and stay quiet on a
// window laid out by Qt's layouts.
#include "layoutcheck.h"
#include "qvPathEdit.h"

#include <QDialog>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using qv::testing::layoutProblems;

TEST(LayoutCheck, AWindowLaidOutByItsLayoutsHasNoProblem)
{
    QDialog d;
    auto *v = new QVBoxLayout(&d);
    auto *row = new QHBoxLayout;
    // The dialog is arranged only by box layouts and opened at its size hint, so the check must
    // stay silent on it; a problem reported here means the check flags geometry that Qt's own
    // layouts produce.
    auto *caption = new QLabel(QStringLiteral("&Номер акта:"));
    row->addWidget(caption);
    auto *edit = new QLineEdit(QStringLiteral("10702030/011226/0012345"));
    // Without a buddy the label would be reported for showing its "&" as a character rather than
    // using it as the edit's key.
    caption->setBuddy(edit); // the "&" marks the edit's key
    row->addWidget(edit);
    v->addLayout(row);
    auto *model = new QStandardItemModel(3, 2, &d);
    auto *grid = new QTableView;
    grid->setModel(model);
    // Seven default row heights give the grid more room than the default minGridRows of 5 while
    // leaving space for its header.
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 7);
    v->addWidget(grid);
    v->addWidget(new QPushButton(QStringLiteral("Применить")));
    // expandedTo keeps the larger value in each dimension, so the height stays the size hint's and
    // the width becomes at least 420 px.
    d.resize(d.sizeHint().expandedTo(QSize(420, 0)));
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&d, QStringLiteral("layoutcheck-good"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A long path in a read-only path field shows its end, the file name, with
// the start elided and the whole path as its tooltip: the check takes it.
TEST(LayoutCheck, PathFieldShowsItsFileName)
{
    // There is no layout here: the 200 px field in a 300 by 60 window must pass because the check
    // measures a PathEdit by its file name, not by the whole path.
    QWidget w;
    w.resize(300, 60);
    auto *e = new qv::PathEdit(&w);
    const QString path = QStringLiteral("/home/clerk/Документы/Реестры отгрузки/2026/Март/Варнельская сталь/отгрузка.xlsx");
    e->setText(path);
    e->setGeometry(5, 5, 200, 28);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&w, QStringLiteral("layoutcheck-path"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Only shownText() is shortened; text() and the tooltip both keep the full path.
    EXPECT_EQ(e->text(), path);
    EXPECT_EQ(e->toolTip(), path);
    EXPECT_TRUE(e->shownText().startsWith(QStringLiteral("…"))) << e->shownText().toStdString();
    EXPECT_TRUE(e->shownText().endsWith(QStringLiteral("/отгрузка.xlsx"))) << e->shownText().toStdString();
    // Selected, to be copied, it shows whole.
    e->selectAll();
    EXPECT_EQ(e->shownText(), path);
}

TEST(LayoutCheck, FindsWhatAUserCannotUse)
{
    // Each case builds one flaw into a fresh 300 by 200 window and names a fragment that the
    // joined problem lines must contain, so most cases do not depend on the exact pixel widths
    // quoted in the messages.
    struct Case {
        const char *what;
        std::function<void(QWidget *)> build;
        const char *expected;
    };
    const Case cases[] = {
        {"a cut button",
         [](QWidget *w) { (new QPushButton(QStringLiteral("Применить изменения"), w))->setGeometry(5, 5, 30, 25); },
         "its text needs"},
        {"a button off the window",
         [](QWidget *w) { (new QPushButton(QStringLiteral("Ок"), w))->setGeometry(250, 5, 80, 30); },
         "reaches outside"},
        {"two overlapping labels",
         [](QWidget *w) {
             (new QLabel(QStringLiteral("а"), w))->setGeometry(5, 5, 40, 20);
             (new QLabel(QStringLiteral("б"), w))->setGeometry(20, 10, 40, 20);
         },
         "overlap"},
        {"a squashed edit",
         [](QWidget *w) { (new QLineEdit(QStringLiteral("10702030/011226/0012345"), w))->setGeometry(5, 5, 40, 8); },
         "its text needs"},
        {"a title cut in a grid with room to spare",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             auto *m = new QStandardItemModel(3, 2, t);
             // The part before "|" is a title over a group of columns and the part after it is the
             // column's own title; the 20 px section cuts "наименование груза" although the 280 px
             // grid has room to spare.
             m->setHorizontalHeaderLabels({QStringLiteral("груз|наименование груза"), QStringLiteral("вес")});
             t->setModel(m);
             t->horizontalHeader()->resizeSection(0, 20);
             t->setGeometry(5, 5, 280, 190);
         },
         "column title \"наименование груза\""},
        {"a title cut in a grid too narrow for its titles",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             auto *m = new QStandardItemModel(3, 3, t);
             m->setHorizontalHeaderLabels({QStringLiteral("Стивидор"), QStringLiteral("Агент"), QStringLiteral("Наименование")});
             t->setModel(m);
             t->horizontalHeader()->resizeSection(0, 20);
             // With 20 px and 400 px sections plus the middle one, the grid is wider than its 280
             // px and scrolls, yet the cut first title is still reported: a grid short of room for
             // its titles should scroll rather than cut them.
             t->horizontalHeader()->resizeSection(2, 400);
             t->setGeometry(5, 5, 280, 190);
         },
         "column title \"Стивидор\""},
        {"a title over two columns cut",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             auto *m = new QStandardItemModel(3, 2, t);
             m->setHorizontalHeaderLabels({QStringLiteral("количество по документу|а"), QStringLiteral("количество по документу|б")});
             t->setModel(m);
             t->horizontalHeader()->resizeSection(0, 40);
             // Both 40 px sections share the title before "|", so the check measures that title
             // against their combined width, 40 + 40 = 80 px, which is the number the expected
             // message quotes.
             t->horizontalHeader()->resizeSection(1, 40);
             t->setGeometry(5, 5, 280, 190);
         },
         "column title \"количество по документу\" is 80 px"},
        {"a date cut in a full grid",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             auto *m = new QStandardItemModel(3, 2, t);
             m->setHorizontalHeaderLabels({QStringLiteral("дата"), QStringLiteral("судно")});
             m->setItem(0, 0, new QStandardItem(QStringLiteral("02.10.2026 06:00")));
             t->setModel(m);
             t->horizontalHeader()->resizeSection(0, 60);
             // The 400 px second section fills the grid, yet the 60 px date is still reported,
             // because dates, numbers and document numbers must show whole even when the grid has
             // no room left.
             t->horizontalHeader()->resizeSection(1, 400);
             t->setGeometry(5, 5, 280, 190);
         },
         "its value \"02.10.2026 06:00\""},
        {"a name cut while the grid has room",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             auto *m = new QStandardItemModel(3, 2, t);
             m->setHorizontalHeaderLabels({QStringLiteral("Клиент"), QStringLiteral("Груз")});
             m->setItem(1, 0, new QStandardItem(QStringLiteral("Korea Trading Company")));
             t->setModel(m);
             t->horizontalHeader()->resizeSection(0, 60);
             // Sections of 60 + 60 = 120 px leave most of the 280 px grid free, so the cut company
             // name in row 1 counts as a problem.
             t->horizontalHeader()->resizeSection(1, 60);
             t->setGeometry(5, 5, 280, 190);
         },
         "\"Korea Trading Company\" needs"},
        {"a path field too narrow for its file name",
         [](QWidget *w) {
             auto *e = new qv::PathEdit(w);
             e->setText(QStringLiteral("/home/clerk/Документы/Реестры/2026/отгрузка-варнельская-сталь-март.xlsx"));
             // At 120 px the field is too narrow even for the long file name, so the file-name
             // allowance does not save it.
             e->setGeometry(5, 5, 120, 25);
         },
         "its text needs"},
        {"a plain read-only edit too narrow for its path",
         [](QWidget *w) {
             auto *e = new QLineEdit(QStringLiteral("/home/clerk/Документы/Реестры/2026/r.xlsx"), w);
             e->setReadOnly(true);
             // A plain QLineEdit gets no file-name allowance: read-only or not, it must have room
             // for its text.
             e->setGeometry(5, 5, 120, 25);
         },
         "its text needs"},
        {"an ampersand shown as a character",
         [](QWidget *w) { (new QLabel(QStringLiteral("&накладная №"), w))->setGeometry(5, 5, 150, 25); },
         "shows its"},
        {"a grid of two rows",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             t->setModel(new QStandardItemModel(10, 2, t));
             // The model has ten rows but the view shows only two default row heights plus 10 px,
             // fewer than the default minimum of 5 rows.
             t->setGeometry(5, 5, 200, 2 * t->verticalHeader()->defaultSectionSize() + 10);
         },
         "rows"},
    };
    for (const Case &c : cases) {
        // Each case gets its own window, so one case's widgets cannot cause another case's
        // problems; all cases save their picture under the same name, so each one overwrites the
        // last.
        QWidget w;
        w.resize(300, 200);
        c.build(&w);
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(&w, QStringLiteral("layoutcheck-bad"));
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.expected)))
            << c.what << ": " << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// A free text may be cut where the grid has no room left for it: the user
// widens the column or reads it in the card.
TEST(LayoutCheck, AFreeTextCutInAFullGridIsNoProblem)
{
    QWidget w;
    w.resize(300, 200);
    auto *t = new QTableView(&w);
    auto *m = new QStandardItemModel(3, 2, t);
    m->setHorizontalHeaderLabels({QStringLiteral("Клиент"), QStringLiteral("Груз")});
    m->setItem(0, 0, new QStandardItem(QStringLiteral("Korea Trading Company")));
    m->setItem(0, 1, new QStandardItem(QStringLiteral("12 500,000")));
    t->setModel(m);
    t->horizontalHeader()->resizeSection(0, 70);
    // With 70 + 400 px of sections in a 280 px grid there is no room left, so the cut "Korea
    // Trading Company", being free text, passes; the number "12 500,000" sits in the 400 px column
    // and is not cut.
    t->horizontalHeader()->resizeSection(1, 400);
    t->setGeometry(5, 5, 280, 190);
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&w, QStringLiteral("layoutcheck-fullgrid"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
