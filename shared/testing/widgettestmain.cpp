// The main of every widget test: one QApplication for the whole run, in
// Russian as in the program, offscreen unless the caller chose a platform, so
// that even listing the tests (which ctest does before running them) needs no
// display.
#include "qvRussianUi.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offscreen, the screen is the 1280 by 900 one windows are made to open
    // on (the plain offscreen screen is smaller than any real one).
    QTemporaryDir screenDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenDir.isValid()) {
        QFile config(screenDir.filePath(QStringLiteral("screen.json")));
        if (config.open(QIODevice::WriteOnly)
            && config.write(R"({"screens":[{"name":"test","x":0,"y":0,"width":1280,"height":900,"logicalDpi":96}]})") > 0) {
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    // As the program runs: Qt's own texts and the locale in Russian.
    qv::installRussianUi(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
