/*
 * Gives each test fresh metadata with two related views and a node tree, where items sit under
 * orders and are filtered by the relation. The fake navigator gets canned SQL answers, and the
 * TabContext points at all of these. PlayedDialogs records each dialog's geometry, the error texts
 * and the questions, and returns results the test sets. Pages from makePage use this context, so
 * their statements land in md.nav.sent. set and var write and read navigator variables, which the
 * tests use to steer and read the fixture plug-in.
 */
#pragma once
// Two related views (orders and their items) as user folders, a recording
// navigator, the answering plug-in and dialogs that play the user.

#include "qvUiPrompter.h"
#include "fakenavigator.h"
#include "fldtab.h"
#include "metadatasequence.h"
#include "qvextension.h"

#include <QDialog>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv::test {

inline constexpr char kOrdersGuid[] = "{7E0C2D4A-1B3F-4C5D-8E9F-A0B1C2D3E4F5}";

struct PlayedDialogs final : UiPrompter {
    // Called with each modal run; returns its result.
    std::function<int(QDialog &)> onExec = [](QDialog &) { return int(QDialog::Rejected); };
    QList<QRect> geometries; // of each dialog run
    QStringList errors;
    QStringList questions;
    bool answerYes = true;

    int exec(QDialog &dialog) override
    {
        // Recorded before the run, so it holds the placement the caller set.
        geometries << dialog.geometry();
        return onExec(dialog);
    }
    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &) override {}
    bool question(QWidget *, const QString &text) override
    {
        questions << text;
        // Defaults to yes, so confirmations pass unless a test sets answerYes to false.
        return answerYes;
    }
};

struct TabFixture : ::testing::Test {
    Metadata md;
    ServiceMetadata sm;
    TQvExtLibrarysManager libraries{QStringLiteral(QV_FOLDER_FIXTURE_DIR), nullptr};
    PlayedDialogs dialogs;
    TabContext ctx;
    TNodePrototype *ordersNode = nullptr;
    TNodePrototype *itemsNode = nullptr;
    TEntity *orders = nullptr;
    const QStringList orderFields{"#order_id", "name"};

    void SetUp() override
    {
        md.env.libraries = &libraries;
        orders = md.entity(1, "VIEW", "vOrders", QLatin1String(kOrdersGuid));
        orders->entDLL = QStringLiteral("fixture_folder_ext.dll");
        // Parameter ids 11 and 12 are the ones the relation below names by number.
        Metadata::parm(orders, 11, "order_id", specialKey | specialVisible);
        Metadata::parm(orders, 12, "name", specialVisible);
        TEntity *items = md.entity(2, "VIEW", "vItems");
        Metadata::parm(items, 21, "item_id", specialKey | specialVisible);
        Metadata::parm(items, 22, "order_ref", specialVisible);
        // Joins orders' parameter 11 (order_id) to items' parameter 22 (order_ref). The items
        // node's :[LIKE RELATION] filter then yields "where order_ref=" with the selected order's
        // id, as the answers below expect.
        md.relation(1, 2, {"11=22"});

        sm.Root = std::make_unique<TNodePrototype>();
        ordersNode = Metadata::node(sm.Root.get(), 1);
        ordersNode->folderText = QStringLiteral("Заказы");
        itemsNode = Metadata::node(ordersNode, 2);
        itemsNode->folderText = QStringLiteral("Позиции");
        itemsNode->folderFilter = QStringLiteral(":[LIKE RELATION]");

        // Answers are keyed by the exact statement text, and only orders 2 and 3 have item
        // answers.
        md.nav.answers["select * from cat.dbo.vOrders"] =
            packetOf(orderFields, {{1, "первый"}, {2, "второй"}, {3, "третий"}});
        md.nav.answers["select * from cat.dbo.vItems where order_ref=2"] =
            packetOf({"#item_id", "#order_ref"}, {{20, 2}, {21, 2}});
        md.nav.answers["select * from cat.dbo.vItems where order_ref=3"] = packetOf({"#item_id", "#order_ref"}, {{30, 3}});

        ctx.env = &md.env;
        ctx.root = sm.Root.get();
        ctx.dialogs = &dialogs;
    }

    std::unique_ptr<TfTab> makePage(int32_t mask = 0x7FFFFFFF, TfTab::Mode mode = TfTab::Page)
    {
        // Owned by the test and given a fixed 800×600 size before any layout check.
        auto page = std::make_unique<TfTab>(ctx, mask, mode);
        page->resize(800, 600);
        return page;
    }

    // The top-level node of the tree with this caption.
    static QTreeWidgetItem *node(TfTab &page, const QString &caption)
    {
        // The search is recursive, so it finds child nodes such as Позиции, but only among items
        // the tree has already created; it returns null when none matches.
        const auto found = page.Tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    void set(const char *name, const QVariant &value) { md.nav.variables[QLatin1String(name)] = value; }
    QVariant var(const char *name) const { return md.nav.variables.value(QLatin1String(name)); }
};

} // namespace qv::test
