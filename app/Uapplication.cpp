/*
 * Wraps every event dispatch so that an AppError or std::exception escaping a handler is shown
 * over the active window. The event then counts as unhandled (false).
 */
#include "Uapplication.h"

#include "Udialogs.h"
#include "Utranslation.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    installRussianQtTexts(*this);
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &e) {
        dialogs().error(activeWindow(), e.message());
    } catch (const std::exception &e) {
        dialogs().error(activeWindow(), QString::fromLocal8Bit(e.what()));
    }
    return false;
}
