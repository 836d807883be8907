// The main of every widget test: one QApplication for the whole run, in
// Russian and with the window opening rules as in the program, offscreen
// unless the caller chose a platform, so that even listing the tests (which
// ctest does before running them) needs no display.
#include "qvReadingOrder.h"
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
    // on (the plain offscreen screen is smaller than any real one), or the one
    // --qv-screen (or QV_TEST_SCREEN) names: "1024x768", the smallest screen
    // windows must fit.
    QTemporaryDir screenDir;
    int width = 1280, height = 900;
    QByteArray screen = qgetenv("QV_TEST_SCREEN");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--qv-screen=")) {
            screen = QByteArray(argv[i]).mid(12);
            // Not for Qt or GoogleTest.
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            argv[--argc] = nullptr;
            break;
        }
    const QList<QByteArray> size = screen.split('x');
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
        width = size[0].toInt();
        height = size[1].toInt();
    }
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenDir.isValid()) {
        QFile config(screenDir.filePath(QStringLiteral("screen.json")));
        const QByteArray screens = QStringLiteral(R"({"screens":[{"name":"test","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96}]})")
                                       .arg(width).arg(height).toUtf8();
        if (config.open(QIODevice::WriteOnly) && config.write(screens) > 0) {
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    // As the program runs: Qt's own texts and the locale in Russian.
    qv::installRussianUi(app);
    qv::installOpeningRules(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
