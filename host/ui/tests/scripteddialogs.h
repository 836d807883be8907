#pragma once
// Plays the user: each modal run calls the script instead of blocking.

#include "qvUiPrompter.h"
#include "keyboardstate.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>

#include <functional>

struct ScriptedDialogs final : qv::UiPrompter {
    // Called with each dialog run modally; returns its result.
    std::function<int(QDialog &)> onExec = [](QDialog &) { return int(QDialog::Rejected); };
    QStringList shown; // object names of the dialogs run, in order
    QStringList errors;
    QStringList infos;

    int exec(QDialog &dialog) override
    {
        shown << dialog.objectName();
        dialog.show();
        QCoreApplication::processEvents();
        const int r = onExec(dialog);
        dialog.setResult(r);
        dialog.hide();
        return r;
    }
    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &text) override { infos << text; }
    bool question(QWidget *, const QString &) override { return false; }
};

struct FakeKeyboard final : qv::KeyboardState {
    Language lang = Language::Unknown;
    Caps caps = Caps::Unknown;
    Language InputLanguage() override { return lang; }
    Caps CapsLock() override { return caps; }
};

// One QApplication for the whole test program.
inline void ensureApp()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}
