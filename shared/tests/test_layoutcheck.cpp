// The layout check must see what a user sees: a cut button, two widgets on
// top of each other, a grid with no room for rows; and stay quiet on a
// window laid out by Qt's layouts.
#include "layoutcheck.h"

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

// A dialog sized by its own layouts must give an empty list: a mnemonic label with a buddy, an
// edit wide enough for its text, a grid with room for rows and a button.
TEST(LayoutCheck, AWindowLaidOutByItsLayoutsHasNoProblem)
{
    QDialog d;
    auto *v = new QVBoxLayout(&d);
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("&Номер акта:"));
    row->addWidget(caption);
    auto *edit = new QLineEdit(QStringLiteral("10702030/011226/0012345"));
    caption->setBuddy(edit); // the "&" marks the edit's key
    row->addWidget(edit);
    v->addLayout(row);
    auto *model = new QStandardItemModel(3, 2, &d);
    auto *grid = new QTableView;
    grid->setModel(model);
    // Seven default row heights, less the column header, still leave room for the five rows the
    // check asks for by default.
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 7);
    v->addWidget(grid);
    v->addWidget(new QPushButton(QStringLiteral("Применить")));
    // The width is at least 420 pixels and the height is what the layouts ask for, so nothing is
    // squeezed below its size hint.
    d.resize(d.sizeHint().expandedTo(QSize(420, 0)));
    const QStringList problems = qv::testing::checkWindowAtOpeningSize(&d, QStringLiteral("layoutcheck-good"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Each case puts one fault into a bare 300 by 200 widget by fixed geometry, and passes when any
// problem line contains the expected fragment.
TEST(LayoutCheck, FindsWhatAUserCannotUse)
{
    struct Case {
        const char *what;
        std::function<void(QWidget *)> build;
        const char *expected;
    };
    // For example, the button off the window spans x 250 to 330 in a 300-wide parent, and the two
    // labels share the area from (20,10) to (45,25).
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
             m->setHorizontalHeaderLabels({QStringLiteral("груз|наименование груза"), QStringLiteral("вес")});
             t->setModel(m);
             // A 20-pixel first section cannot hold its long title while the 280-pixel grid still
             // has width to spare.
             t->horizontalHeader()->resizeSection(0, 20);
             t->setGeometry(5, 5, 280, 190);
         },
         "its title needs"},
        {"an ampersand shown as a character",
         [](QWidget *w) { (new QLabel(QStringLiteral("&накладная №"), w))->setGeometry(5, 5, 150, 25); },
         "shows its"},
        {"a grid of two rows",
         [](QWidget *w) {
             auto *t = new QTableView(w);
             t->setModel(new QStandardItemModel(10, 2, t));
             // Ten rows of data, but the height is two row heights plus ten pixels, below the
             // default minimum of five rows.
             t->setGeometry(5, 5, 200, 2 * t->verticalHeader()->defaultSectionSize() + 10);
         },
         "rows"},
    };
    for (const Case &c : cases) {
        // A fresh widget per case, so one case's widgets cannot overlap or crowd another's.
        QWidget w;
        w.resize(300, 200);
        c.build(&w);
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(&w, QStringLiteral("layoutcheck-bad"));
        // Only a fragment is matched, so other problems found in the same window do not fail the
        // case, and the wording around the fragment may change.
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QLatin1String(c.expected)))
            << c.what << ": " << problems.join(QLatin1Char('\n')).toStdString();
    }
}
