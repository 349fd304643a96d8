/*
 * Installs Qt's Russian translator at most once per process, remembering it in a static pointer so
 * that later calls return true at once.
 */
#include "Utranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installRussianQtTexts(QCoreApplication &app) {
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(&app);
    // "qt_ru" pulls in qtbase_ru and the other modules' files.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Falls back to qtbase_ru alone; if neither loads, the translator is freed and the pointer
    // stays null, so a later call tries again.
    if (!translator->load(QStringLiteral("qt_ru"), folder) &&
        !translator->load(QStringLiteral("qtbase_ru"), folder)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    installed = translator;
    return true;
}
