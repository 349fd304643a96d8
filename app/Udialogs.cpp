/*
 * Implements DialogSeam with Qt and picks between it and a seam a test installed. Each method runs
 * a modal QMessageBox or QFileDialog with exec() and turns the outcome into the seam's return
 * value. dialogs() returns the installed seam while one is set and the Qt one otherwise.
 */
#include "Udialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

class QtDialogs final : public DialogSeam {
public:
    void message(QWidget *parent, const QString &text) override {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("uiMessageBox"));
        box.setTextFormat(Qt::PlainText);  // operator text is never markup
        box.exec();
    }

    Answer confirm(QWidget *parent, const QString &caption, const QString &text) override {
        QMessageBox box(QMessageBox::Question, caption, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        box.setObjectName(QStringLiteral("uiConfirmBox"));
        box.setTextFormat(Qt::PlainText);  // operator text is never markup
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // Cancel, Esc and any other result all count as Cancel.
        default: return Answer::Cancel;
        }
    }

    void error(QWidget *parent, const QString &text) override {
        QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("uiErrorBox"));
        box.setTextFormat(Qt::PlainText);  // operator text is never markup
        box.exec();
    }

    QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &defaultSuffix) override {
        QFileDialog dlg(parent, title, QString(), filter);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(defaultSuffix);
        // Cancelling, or an accepted dialog that has no selected file, gives an empty string.
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first() : QString();
    }

    QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &defaultSuffix, const QString &initialName) override {
        QFileDialog dlg(parent, title, QString(), filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(defaultSuffix);
        // Saving over an existing file replaces it without a question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        // A file is preselected only when a name is given; otherwise the dialog opens with none.
        if (!initialName.isEmpty())
            dlg.selectFile(initialName);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first() : QString();
    }
};

// The Qt implementation lives as long as the program, while g_seam only points at a seam whose
// owner is the caller of setDialogs.
QtDialogs g_qtDialogs;
DialogSeam *g_seam = nullptr;

}  // namespace

DialogSeam &dialogs() { return g_seam ? *g_seam : g_qtDialogs; }

void setDialogs(DialogSeam *seam) { g_seam = seam; }
