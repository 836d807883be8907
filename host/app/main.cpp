// qvhost: the start-up, then the main window until the user closes it.

#include "builtingates.h"
#include "qvUiPrompter.h"
#include "dmservice.h"
#include "fmain.h"
#include "folderservices.h"
#include "heaptuning.h"
#include "keyboardstate.h"
#include "qvextension.h"
#include "qvReadingOrder.h"
#include "qvRussianUi.h"
#include "tabwiring.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qv::keepFreedMemoryForLargeLists();
    QApplication app(argc, argv);
    qv::installRussianUi(app);
    // Every window, the plug-ins' ones too: Tab in reading order, the focus in the first field.
    qv::installOpeningRules(app);
    QApplication::setApplicationName(QStringLiteral("Документооборот"));
    const QString hostDir = QCoreApplication::applicationDirPath();

    qv::UiPrompter &dialogs = qv::UiPrompter::standard();
    const std::unique_ptr<qv::KeyboardState> keyboard = qv::createKeyboardState();
    qv::GateRegistry gates;
    qv::registerBuiltInGates(gates);

    TdmService service(std::move(gates), dialogs, *keyboard, hostDir);
    if (!service.Run(app.arguments().mid(1))) {
        // Nothing is shown for these, so the reason goes to standard error.
        if (!service.Error().isEmpty())
            std::fprintf(stderr, "qvhost: %s\n", qPrintable(service.Error()));
        return 1;
    }

    TQvExtLibrarysManager libraries(hostDir, &app);
    qv::ServiceMetadata *metadata = service.Metadata();

    // The folders reach the database through the main window's navigator,
    // which exists only with the window: it is set below, before the first page.
    qv::FolderEnvironment folders;
    folders.entities = metadata ? metadata->Entities.get() : nullptr;
    folders.relations = metadata ? metadata->Relations.get() : nullptr;
    folders.libraries = &libraries;
    folders.user = metadata ? &metadata->UserInfo : nullptr;
    qv::TabContext tabs;
    tabs.env = &folders;
    tabs.root = metadata ? metadata->Root.get() : nullptr;
    tabs.dialogs = &dialogs;
    tabs.images = service.TreeImages();
    qv::TfTabFactory pages(tabs);
    qv::TfTabPickerRunner picker(tabs);
    qv::FolderServices folderServices(folders, &picker);
    qv::FolderServicesCalls folderCalls(folderServices);

    qv::MainContext context;
    context.title = service.Config().title;
    context.metadata = metadata;
    context.gate = service.Gate();
    context.serviceDb = service.Config().serviceDb;
    context.libraries = &libraries;
    context.dialogs = &dialogs;
    context.pages = &pages;
    context.folders = &folderCalls;
    context.errors = &service.Errors();
    TfMain window(context);
    folders.navigator = &window.Navigator();
    folders.showError = [&window](const QString &text) { window.ShowError(text); };
    window.show();
    return app.exec();
}
