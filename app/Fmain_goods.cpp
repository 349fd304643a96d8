// Download, upload and goods files: the menu handlers. The work is done by
// GoodsTransfer and the dialogs it runs.
#include <QString>

#include "Fmain.h"
#include "Fprogress.h"
#include "Udialogs.h"
#include "Ugoodstransfer.h"

namespace {

// The filter and suffix strings are built once and shared by the open and save dialogs.
const QString &csvFilter() {
    static const QString filter = QStringLiteral("Файлы CSV (*.csv);;Все файлы (*.*)");
    return filter;
}

const QString &csvSuffix() {
    static const QString suffix = QStringLiteral("csv");
    return suffix;
}

}  // namespace

void TFmMain::cmOpenFileClick() {
    guarded(this, [this] {
        const QString fileName =
            dialogs().openFileName(this, QStringLiteral("Открыть"), csvFilter(), csvSuffix());
        if (!fileName.isEmpty())
            GoodsTransfer::loadFile(*this, fileName);
    });
}

// An open grid editor that is refused stops the save. Without a current file name the call goes to
// Save As, which commits the editor again.
void TFmMain::cmSaveFileClick() {
    if (!finishGridEditing())
        return;
    if (currentFileName().isEmpty()) {
        cmSaveFileAsClick();
        return;
    }
    guarded(this, [this] { GoodsTransfer::saveFile(*this, currentFileName()); });
}

void TFmMain::cmSaveFileAsClick() {
    guarded(this, [this] {
        if (!finishGridEditing())
            return;
        // The current file name is offered as the default, and an empty answer saves nothing.
        const QString fileName = dialogs().saveFileName(this, QStringLiteral("Сохранить как"),
                                                        csvFilter(), csvSuffix(), currentFileName());
        if (!fileName.isEmpty())
            GoodsTransfer::saveFile(*this, fileName);
    });
}

void TFmMain::cmDownloadClick() {
    guarded(this, [this] {
        // The dialog is made here and handed to GoodsTransfer, and it lives until the handler
        // returns.
        TFmProgress dlg(this);
        GoodsTransfer::download(*this, dlg);
    });
}

void TFmMain::cmUploadClick() {
    guarded(this, [this] {
        // The open grid editor is committed first, so the value being typed goes out with the
        // upload. A refusal sends nothing.
        if (!finishGridEditing())
            return;
        TFmProgress dlg(this);
        GoodsTransfer::upload(*this, dlg);
    });
}
