#pragma once
// The interface speaks Russian throughout, Qt's own texts included: the
// standard buttons of message boxes ("Да", "Нет"), the file dialogs and the
// calendars come from Qt's Russian translations, and dates and numbers that
// Qt formats itself follow the Russian locale.

class QCoreApplication;

namespace qv {

// Call once, right after the application object is made. Sets the Russian
// locale as the default and installs Qt's Russian translations (owned by app).
// False when the translations are not installed: Qt's texts then stay English,
// everything else works.
bool installRussianUi(QCoreApplication &app);

} // namespace qv
