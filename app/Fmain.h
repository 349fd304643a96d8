// The main window: menus, the goods grid, the info panel, the transfer
// queue and the current file name. Its handlers live in four files:
// Fmain.cpp (start-up, shut-down, settings, the grid's pop-up menu),
// Fmain_goods.cpp (download, upload, CSV files), Fmain_depts.cpp
// (departments, taxes, limits), Fmain_editors.cpp (cashiers, texts,
// network settings, key macros): each editor's pre-read lives there, and
// Fmain_extras.cpp (comparison with the register, exchange log) and
// Fmain_backup.cpp (the register's backup file).
#pragma once

#include <QMainWindow>
#include <QString>

#include "qvutils.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSortFilterProxyModel;
class QStatusBar;
class QTableView;
class GoodsTableModel;
class ExchangeLog;
class TFmExchangeLog;

class TFmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmMain(QWidget *parent = nullptr);  // start-up steps
    ~TFmMain() override;                          // shut-down steps

    // Components; each carries its name as objectName.
    QMenuBar *uiMainMenu = nullptr;
    QLabel *uiInfoPanel = nullptr;
    QTableView *uiGrid = nullptr;
    QSortFilterProxyModel *uiView = nullptr;  // the grid's display order (sort and filter)
    QStatusBar *uiStatusBar = nullptr;
    QMenu *uiTableMenu = nullptr;
    GoodsTableModel *dsMemTable = nullptr;   // owns the rows

    QAction *cmOpenFile = nullptr, *cmSaveFile = nullptr, *cmSaveFileAs = nullptr, *cmExit = nullptr;
    QAction *cmBackup = nullptr, *cmRestore = nullptr;
    QAction *cmDownload = nullptr, *cmUpload = nullptr, *cmCompare = nullptr;
    QAction *cmUsers = nullptr, *cmDepts = nullptr, *cmTaxes = nullptr, *cmTexts = nullptr,
            *cmLimits = nullptr, *cmNetwork = nullptr, *cmMacros = nullptr, *cmTrace = nullptr;
    QAction *cmParams = nullptr;
    QAction *pmAppend = nullptr, *pmDelete = nullptr, *pmDeleteAll = nullptr, *pmValidate = nullptr;

    // Positions of the INTCODE, NAME, BARCODE, DEPT and PRICE columns in
    // uiView, looked up by field name at creation (-1 when absent).
    int colIntcode = -1, colName = -1, colBarcode = -1, colDept = -1, colPrice = -1;

    // The transfer queue: mode 1, 128000 bytes (2000 packed goods records).
    QV_BUF queue() const { return m_queue; }
    static constexpr uint32_t QueueSize = 128000;

    // The CSV file last opened or saved; the caption shows it.
    QString currentFileName() const { return m_fileName; }
    void setCurrentFileName(const QString &fileName);

    // The result line of the last download or upload.
    void setInfoText(const QString &text);
    QString infoText() const;

public slots:
    // Fmain.cpp
    void cmExitClick();
    void cmParamsClick();
    void pmAppendClick();
    void pmDeleteClick();
    void pmDeleteAllClick();
    void pmValidateClick();
    // Fmain_goods.cpp
    void cmOpenFileClick();
    void cmSaveFileClick();
    void cmSaveFileAsClick();
    void cmDownloadClick();
    void cmUploadClick();
    // Fmain_depts.cpp
    void cmDeptsClick();
    void cmTaxesClick();
    void cmLimitsClick();
    // Fmain_editors.cpp
    void cmUsersClick();
    void cmTextsClick();
    void cmNetworkClick();
    void N6Click();  // the key macros window
    // Fmain_extras.cpp
    void cmCompareClick();
    void cmTraceClick();
    // Fmain_backup.cpp
    void cmBackupClick();
    void cmRestoreClick();

public:
    // The exchange log (collecting once its window was first opened) and its window.
    ExchangeLog *exchangeLog() const { return m_exchangeLog; }
    TFmExchangeLog *exchangeLogWindow() const { return m_logWindow; }

    // Commits the grid's open editor through the entry check before a
    // command reads the table; false (editor kept open) when refused.
    bool finishGridEditing();

private:
    QV_BUF m_queue = nullptr;
    QString m_fileName;
    ExchangeLog *m_exchangeLog = nullptr;
    TFmExchangeLog *m_logWindow = nullptr;
};
