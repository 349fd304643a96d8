// Qt's own texts (message box buttons, file dialogs, the edits' context
// menus) in Russian, like the rest of the interface.
#pragma once

class QCoreApplication;

// Installs Qt's Russian translation into `app` (once); false when the
// translation files are not installed.
bool installRussianQtTexts(QCoreApplication &app);
