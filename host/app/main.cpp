// qvhost: the start-up, then the main window until the user closes it.

#include "builtingates.h"
#include "dialogs.h"
#include "dmservice.h"
#include "fmain.h"
#include "folderpage.h"
#include "keyboardstate.h"
#include "qvextension.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Документооборот"));
    const QString hostDir = QCoreApplication::applicationDirPath();

    qv::QtDialogs dialogs;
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
    qv::FolderTreePageFactory pages(service.TreeImages());
    qv::MainContext context;
    context.title = service.Config().title;
    context.metadata = service.Metadata();
    context.gate = service.Gate();
    context.serviceDb = service.Config().serviceDb;
    context.libraries = &libraries;
    context.dialogs = &dialogs;
    context.pages = &pages;
    TfMain window(context);
    window.show();
    return app.exec();
}
