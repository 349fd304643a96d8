// The one seam through which the utility shows message boxes and file
// dialogs. The program installs the Qt implementation; tests install a
// scripted one that answers and records every call.
#pragma once

#include <QString>

#include "Uerror.h"

class QWidget;

enum class Answer { Ok, Yes, No, Cancel };

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Plain message box with one OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // Yes / No / Cancel confirmation.
    virtual Answer confirm(QWidget *parent, const QString &caption, const QString &text) = 0;
    // The application's standard exception message box.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // File dialogs; an empty result means the operator cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &defaultSuffix, const QString &initialName) = 0;
};

// The seam in force (the Qt one unless a test installed another).
DialogSeam &dialogs();
// Installs a seam (nullptr brings back the Qt one). The caller keeps ownership.
void setDialogs(DialogSeam *seam);

// Runs an event handler body; an AppError or std::exception escaping it is
// shown through dialogs().error() and the program carries on.
template <typename F>
void guarded(QWidget *parent, F &&body) {
    try {
        body();
    } catch (const AppError &e) {
        dialogs().error(parent, e.message());
    } catch (const std::exception &e) {
        dialogs().error(parent, QString::fromLocal8Bit(e.what()));
    }
}
