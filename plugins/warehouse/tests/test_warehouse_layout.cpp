// The receiving act's windows over the demo data, each at the size it opens
// with: nothing cut, nothing drawn over anything else, every grid with room
// for rows. Each window's picture is kept for a person to look at.
#include "embeddedtest.h"
#include "layoutcheck.h"
#include "uAgrService.h"
#include "uRecAct.h"
#include "uShpdCrg_sel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using namespace qvtest;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

class WarehouseLayout : public EmbeddedDbTest
{
protected:
    // Opens the demo act 1 for editing and runs check while its window is up.
    void editAct(const std::function<void()> &check)
    {
        form.setDialogs(&form.user);
        folder->select(nav->list(u("select recAct_id from frwd.dbo.vexpRecAct where recAct_id = 1")));
        form.user.script = [&] {
            check();
            return false;
        };
        const char *res = nullptr;
        form.Execute(cmdDocEdit, 0, 0, folder.get(), res);
        EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    }

    struct Form : TfRecAct {
        ScriptedDialogs user;
    } form;
};

std::string lines(const QStringList &problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

} // namespace

TEST_F(WarehouseLayout, ReceivingActShowsItsHeaderWholeAndItsItems)
{
    editAct([this] {
        QWidget *w = form.window();
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(w, u("warehouse-recact"), 5, true);
        EXPECT_TRUE(problems.isEmpty()) << lines(problems);
        // Values a user must read whole, as the demo act holds them.
        struct Shown {
            const char *edit;
            const char *text;
        };
        const Shown shown[] = {{"dbeActNumber", "1201"},
                               {"dbeAgrNumber", "15/2026"},
                               {"dbeStorageName", "Угольный склад"},
                               {"dbeWaybillDate", "27.11.2026"},
                               {"dbeWaybillDirectDate", "01.12.2026"}};
        for (const Shown &s : shown) {
            auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(s.edit));
            ASSERT_NE(e, nullptr) << s.edit;
            EXPECT_EQ(e->text(), u(s.text)) << s.edit;
        }
        // A label's "&" marks the key of its edit and is never shown.
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->text().contains(QLatin1Char('&')))
                EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
    });
}

TEST_F(WarehouseLayout, ShippedCargoFinder)
{
    editAct([this] {
        QStringList problems;
        form.finderRun = [&problems](TfShpdCrg_sel &d) {
            problems = qv::testing::checkWindowAtOpeningSize(&d, u("warehouse-shipped-cargo"));
            return false;
        };
        form.dbeCarrierNumberEditButtons0Click();
        EXPECT_TRUE(problems.isEmpty()) << lines(problems);
    });
}

TEST_F(WarehouseLayout, ContractServiceChoice)
{
    editAct([this] {
        form.editor().selectContractService([] { return false; });
        ASSERT_TRUE(form.editor().services().isActive());
        TfAgrSrvSlct d(form.window());
        d.grid()->setDataSet(&form.editor().services());
        const QStringList problems = qv::testing::checkWindowAtOpeningSize(&d, u("warehouse-services"));
        EXPECT_TRUE(problems.isEmpty()) << lines(problems);
        d.grid()->setDataSet(nullptr);
    });
}
