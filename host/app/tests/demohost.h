// The program's start-up and wiring, as its main does, on fresh demo
// databases, logged in as the operator: the fixture of the tests that meet
// the program as a new user does.
#pragma once

#include "builtingates.h"
#include "dmservice.h"
#include "flogin.h"
#include "fmain.h"
#include "folderservices.h"
#include "fldtab.h"
#include "layoutcheck.h"
#include "qv/clientdataset.h"
#include "qv/datagrid.h"
#include "qvSqlServer.h"
#include "qvextension.h"
#include "scripteddialogs.h"
#include "tabwiring.h"
#include "timezonescope.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Builds QStrings from UTF-8 literals, which the Cyrillic texts need.
inline QString u(const char *t) { return QString::fromUtf8(t); }
// Joins layout problems one per line for a gtest failure message.
inline std::string lines(const QStringList &problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

// The program's start-up and wiring (as its main does), on fresh demo databases.
class DemoHost : public ::testing::Test
{
protected:
    // Works in order: demo databases, config file, the beforeStart hook, the scripted log-in, Run,
    // then the same wiring as main.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(qv::sql::createDemoDatabases(dir.path(), u("admin-pw"), u("operator-pw"), &error))
            << error.toStdString();
        // The config points the embedded gate's data directory (%1) at the temporary directory
        // holding the new databases.
        const QString config = dir.filePath(u("qvdemo.xml"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<applicationSetting title=\"Документооборот\">\n"
                  "  <users names=\"operator#admin\" integratedSecurity=\"false\"/>\n"
                  "  <dataModel source=\"sql\"/>\n"
                  "  <dataSourses><embedded default=\"true\" gate=\"embedded\" serviceDb=\"service\" "
                  "dataDir=\"%1\" catalogs=\"service;frwd\"/></dataSourses>\n"
                  "  <dbGates><gate gateName=\"embedded\" gateGuid=\"{B0E7D6A4-5C3F-4E21-9A8B-7D6C5E4F3A21}\" "
                  "libName=\"qv_sqlitegate.so\" allowIntegratedSecurity=\"false\"/></dbGates>\n"
                  "</applicationSetting>\n")
                    .arg(dir.path())
                    .toUtf8());
        f.close();

        beforeStart();
        // A failed ASSERT inside beforeStart returns only from beforeStart, so SetUp has to check
        // and stop here itself.
        if (HasFatalFailure())
            return;
        // Reads user and password when the dialog runs, so a subclass's beforeStart can change
        // them. Any dialog other than the log-in is rejected.
        dialogs.onExec = [this](QDialog &d) {
            if (auto *login = qobject_cast<TfLogin *>(&d)) {
                login->edUserName->setEditText(user);
                login->edPassword->setText(password);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        qv::GateRegistry gates;
        qv::registerBuiltInGates(gates);
        // The host directory is QV_BIN_DIR, playing the part applicationDirPath plays in main.
        service = std::make_unique<TdmService>(std::move(gates), dialogs, keyboard, QStringLiteral(QV_BIN_DIR));
        // The arguments are the config path alone, the program name already left out as main does.
        ASSERT_TRUE(service->Run({config})) << service->Error().toStdString();
        // Non-null only when a gate was connected, that is, the SQL data model logged in.
        ASSERT_NE(service->Metadata(), nullptr);

        libraries = std::make_unique<TQvExtLibrarysManager>(QStringLiteral(QV_BIN_DIR), qApp);
        qv::ServiceMetadata *metadata = service->Metadata();
        folders.entities = metadata->Entities.get();
        folders.relations = metadata->Relations.get();
        folders.libraries = libraries.get();
        folders.user = &metadata->UserInfo;
        tabs.env = &folders;
        tabs.root = metadata->Root.get();
        tabs.dialogs = &dialogs;
        tabs.images = service->TreeImages();
        pages = std::make_unique<qv::TfTabFactory>(tabs);
        picker = std::make_unique<qv::TfTabPickerRunner>(tabs);
        folderServices = std::make_unique<qv::FolderServices>(folders, picker.get());
        folderCalls = std::make_unique<qv::FolderServicesCalls>(*folderServices);
        qv::MainContext context;
        context.title = service->Config().title;
        context.metadata = metadata;
        context.gate = service->Gate();
        context.serviceDb = service->Config().serviceDb;
        context.libraries = libraries.get();
        context.dialogs = &dialogs;
        context.pages = pages.get();
        context.folders = folderCalls.get();
        window = std::make_unique<TfMain>(context);
        // The navigator exists only with the window, so it is set afterwards, as in main.
        folders.navigator = &window->Navigator();
        folders.showError = [this](const QString &text) { window->ShowError(text); };
    }
    // Destroys these ahead of the other members, the window first: its context points at
    // folderCalls, which wraps folderServices.
    void TearDown() override
    {
        window.reset();
        folderCalls.reset();
        folderServices.reset();
    }

    // Runs on the demo databases before the program starts, as another desk would.
    virtual void beforeStart() {}

    // The account the scripted log-in types; the operator unless beforeStart replaces it.
    QString user = u("operator");
    QString password = u("operator-pw");
    // Declared before service and the rest, so the databases' directory outlives everything that
    // uses it.
    QTemporaryDir dir;
    // Declared before service, which keeps references to dialogs and keyboard; reverse destruction
    // removes service first.
    ScriptedDialogs dialogs;
    FakeKeyboard keyboard;
    std::unique_ptr<TdmService> service;
    std::unique_ptr<TQvExtLibrarysManager> libraries;
    qv::FolderEnvironment folders;
    qv::TabContext tabs;
    std::unique_ptr<qv::TfTabFactory> pages;
    std::unique_ptr<qv::TfTabPickerRunner> picker;
    std::unique_ptr<qv::FolderServices> folderServices;
    std::unique_ptr<qv::FolderServicesCalls> folderCalls;
    std::unique_ptr<TfMain> window;
};


// Selects a folder in the tree and reads its rows again, as the folder's
// refresh does, so that the grid shows what the database holds now.
void showFolderAfresh(TfTab *page, QTreeWidgetItem *node)
{
    // Its ASSERTs return only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    page->Tree()->setCurrentItem(node);
    ASSERT_NE(page->CurrentFolder(), nullptr);
    QByteArray unused;
    // A non-negative result means the reload succeeded. Its output bytes are not needed.
    ASSERT_GE(page->CurrentFolder()->Execute(cmdFolderReload, QString(), QVariant(), page->CurrentFolder(), unused), 0);
    // Shows the reloaded rows in the grid, after which the dataset must be active.
    page->ShowFolder(page->CurrentFolder());
    ASSERT_TRUE(page->Rows().isActive());
}

} // namespace
