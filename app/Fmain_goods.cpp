// Placeholder until the download, upload and CSV handlers land.
#include "Fmain.h"

void TFmMain::cmOpenFileClick() {}
void TFmMain::cmSaveFileClick() {}
void TFmMain::cmSaveFileAsClick() {}
void TFmMain::cmDownloadClick() {}
void TFmMain::cmUploadClick() {}
