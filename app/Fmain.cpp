/*
 * Runs the main window of the goods utility. The constructor builds the menu bar and connects each
 * action to its slot. It then loads the settings, creates the in-memory goods table, the sorting
 * and filtering view over it and the grid that shows that view, and adds the table's context menu,
 * info panel, filter bar and status bar. Last it opens the buffer queue and the exchange log and
 * looks up the grid columns by field name. The table actions first finish any edit in the grid,
 * and each deletion asks for confirmation. The destructor stops the log, drops the rows and closes
 * the queue.
 */
#include "Fmain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <memory>

#include "Fparams.h"
#include "Udialogs.h"
#include "Uexchangelog.h"
#include "Ufilterbar.h"
#include "Ugoodsgrid.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"
#include "Ugridtexts.h"
#include "Uparams.h"

namespace {

// The bare window title. setCurrentFileName adds the open file to it.
const QString AppCaption = QStringLiteral("Talvek Utility");

// Adds an action to a menu and gives it an object name, so the action can be found by name.
QAction *menuItem(QMenu *menu, const QString &caption, const char *name) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

TFmMain::TFmMain(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TFmMain"));
    setWindowTitle(AppCaption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // Main menu.
    uiMainMenu = new QMenuBar(this);
    uiMainMenu->setObjectName(QStringLiteral("uiMainMenu"));
    setMenuBar(uiMainMenu);
    QMenu *file = uiMainMenu->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("uiFileMenu"));
    cmOpenFile = menuItem(file, QStringLiteral("Открыть"), "cmOpenFile");
    cmSaveFile = menuItem(file, QStringLiteral("Сохранить"), "cmSaveFile");
    cmSaveFileAs = menuItem(file, QStringLiteral("Сохранить как..."), "cmSaveFileAs");
    file->addSeparator();
    cmBackup = menuItem(file, QStringLiteral("Резервная копия ККМ..."), "cmBackup");
    cmRestore = menuItem(file, QStringLiteral("Восстановить из копии..."), "cmRestore");
    file->addSeparator();
    cmExit = menuItem(file, QStringLiteral("Выход"), "cmExit");
    QMenu *device = uiMainMenu->addMenu(QStringLiteral("ККМ"));
    device->setObjectName(QStringLiteral("uiDeviceMenu"));
    cmDownload = menuItem(device, QStringLiteral("Загрузить из ККМ"), "cmDownload");
    cmUpload = menuItem(device, QStringLiteral("Выгрузить в ККМ"), "cmUpload");
    cmCompare = menuItem(device, QStringLiteral("Сравнить с ККМ"), "cmCompare");
    QMenu *more = uiMainMenu->addMenu(QStringLiteral("Дополнительно"));
    more->setObjectName(QStringLiteral("uiMoreMenu"));
    cmUsers = menuItem(more, QStringLiteral("Кассиры"), "cmUsers");
    cmDepts = menuItem(more, QStringLiteral("Отделы"), "cmDepts");
    cmTaxes = menuItem(more, QStringLiteral("Налоги"), "cmTaxes");
    cmTexts = menuItem(more, QStringLiteral("Тексты"), "cmTexts");
    cmLimits = menuItem(more, QStringLiteral("Ограничения"), "cmLimits");
    cmNetwork = menuItem(more, QStringLiteral("Локальная сеть"), "cmNetwork");
    cmMacros = menuItem(more, QStringLiteral("Макросы клавиш"), "cmMacros");
    // Ctrl+M opens the key macros from anywhere in the main window.
    cmMacros->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    cmTrace = menuItem(more, QStringLiteral("Журнал обмена"), "cmTrace");
    // Settings is an action placed directly on the menu bar, not a submenu.
    cmParams = uiMainMenu->addAction(QStringLiteral("Настройки"));
    cmParams->setObjectName(QStringLiteral("cmParams"));

    connect(cmOpenFile, &QAction::triggered, this, &TFmMain::cmOpenFileClick);
    connect(cmSaveFile, &QAction::triggered, this, &TFmMain::cmSaveFileClick);
    connect(cmSaveFileAs, &QAction::triggered, this, &TFmMain::cmSaveFileAsClick);
    connect(cmExit, &QAction::triggered, this, &TFmMain::cmExitClick);
    connect(cmDownload, &QAction::triggered, this, &TFmMain::cmDownloadClick);
    connect(cmUpload, &QAction::triggered, this, &TFmMain::cmUploadClick);
    connect(cmUsers, &QAction::triggered, this, &TFmMain::cmUsersClick);
    connect(cmDepts, &QAction::triggered, this, &TFmMain::cmDeptsClick);
    connect(cmTaxes, &QAction::triggered, this, &TFmMain::cmTaxesClick);
    connect(cmTexts, &QAction::triggered, this, &TFmMain::cmTextsClick);
    connect(cmLimits, &QAction::triggered, this, &TFmMain::cmLimitsClick);
    connect(cmNetwork, &QAction::triggered, this, &TFmMain::cmNetworkClick);
    // The macros item is served by N6Click.
    connect(cmMacros, &QAction::triggered, this, &TFmMain::N6Click);
    connect(cmParams, &QAction::triggered, this, &TFmMain::cmParamsClick);
    connect(cmCompare, &QAction::triggered, this, &TFmMain::cmCompareClick);
    connect(cmTrace, &QAction::triggered, this, &TFmMain::cmTraceClick);
    connect(cmBackup, &QAction::triggered, this, &TFmMain::cmBackupClick);
    connect(cmRestore, &QAction::triggered, this, &TFmMain::cmRestoreClick);

    // Start-up, in this order: settings, table, grid wording, queue, columns.
    Uparams::load();
    // The table is created only after Uparams::load, and clear() leaves it empty but with its
    // columns before any view is attached.
    dsMemTable = new GoodsTableModel(this);
    dsMemTable->setObjectName(QStringLiteral("dsMemTable"));
    dsMemTable->clear();
    applyRussianGridTexts();

    auto *view = new GoodsView(this);
    view->setObjectName(QStringLiteral("uiView"));
    // The view wraps dsMemTable, and the grid shows the view, so grid rows are view rows, not
    // table rows.
    view->setSourceModel(dsMemTable);
    uiView = view;
    auto *grid = new GoodsGrid(this);
    grid->setObjectName(QStringLiteral("uiGrid"));
    grid->setGoodsView(view);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    uiGrid = grid;

    uiTableMenu = new QMenu(this);
    uiTableMenu->setObjectName(QStringLiteral("uiTableMenu"));
    pmAppend = menuItem(uiTableMenu, QStringLiteral("Добавить"), "pmAppend");
    pmDelete = menuItem(uiTableMenu, QStringLiteral("Удалить"), "pmDelete");
    pmDeleteAll = menuItem(uiTableMenu, QStringLiteral("Удалить все"), "pmDeleteAll");
    uiTableMenu->addSeparator();
    pmValidate = menuItem(uiTableMenu, QStringLiteral("Проверить"), "pmValidate");
    connect(pmAppend, &QAction::triggered, this, &TFmMain::pmAppendClick);
    connect(pmDelete, &QAction::triggered, this, &TFmMain::pmDeleteClick);
    connect(pmDeleteAll, &QAction::triggered, this, &TFmMain::pmDeleteAllClick);
    connect(pmValidate, &QAction::triggered, this, &TFmMain::pmValidateClick);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { uiTableMenu->popup(uiGrid->viewport()->mapToGlobal(pos)); });

    uiInfoPanel = new QLabel(this);
    uiInfoPanel->setObjectName(QStringLiteral("uiInfoPanel"));
    uiInfoPanel->setFixedHeight(41);
    uiInfoPanel->setAlignment(Qt::AlignCenter);
    uiInfoPanel->setFrameShape(QFrame::NoFrame);
    // The filter bar works on the grid it is given.
    auto *filterBar = new GoodsFilterBar(grid, this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(uiInfoPanel);
    layout->addWidget(grid, 1);
    layout->addWidget(filterBar);
    setCentralWidget(central);

    uiStatusBar = new QStatusBar(this);
    uiStatusBar->setObjectName(QStringLiteral("uiStatusBar"));
    // The status bar gets a fixed 100-pixel label. The window keeps no pointer to it.
    auto *panel = new QLabel(uiStatusBar);
    panel->setFixedWidth(100);
    uiStatusBar->addWidget(panel);
    setStatusBar(uiStatusBar);
    // The client area (617 x 434) lies below the menu bar and holds the status bar.
    resize(617, 434 + uiMainMenu->sizeHint().height());

    // The queue is opened once for the life of the window and is closed in the destructor.
    m_queue = qv_buf_open(1, QueueSize);
    // The log is a child of the window, and the destructor stops it before the children are
    // deleted.
    m_exchangeLog = new ExchangeLog(this);

    // Columns are looked up through the view by field name, so they are view columns and stay
    // valid even if the column order changes.
    colIntcode = GoodsTableModel::columnOf(uiView, QStringLiteral("INTCODE"));
    colName = GoodsTableModel::columnOf(uiView, QStringLiteral("NAME"));
    colBarcode = GoodsTableModel::columnOf(uiView, QStringLiteral("BARCODE"));
    colDept = GoodsTableModel::columnOf(uiView, QStringLiteral("DEPT"));
    colPrice = GoodsTableModel::columnOf(uiView, QStringLiteral("PRICE"));
}

TFmMain::~TFmMain() {
    // No exchange may reach the log once the window's children go.
    m_exchangeLog->stop();
    // The table's rows are dropped unsaved; the queue goes with the window.
    dsMemTable->clear();
    // The pointer is set to null after closing, so later code cannot use the closed queue.
    qv_buf_close(m_queue);
    m_queue = nullptr;
}

void TFmMain::setCurrentFileName(const QString &fileName) {
    m_fileName = fileName;
    // An empty name restores the bare caption. A file "a.txt" gives "Talvek Utility [a.txt]".
    setWindowTitle(fileName.isEmpty() ? AppCaption : AppCaption + QStringLiteral(" [") + fileName + u']');
}

void TFmMain::setInfoText(const QString &text) { uiInfoPanel->setText(text); }

QString TFmMain::infoText() const { return uiInfoPanel->text(); }

// Every table action stops when this returns false, leaving the rows as they are.
bool TFmMain::finishGridEditing() { return static_cast<GoodsGrid *>(uiGrid)->finishEditing(); }

void TFmMain::cmExitClick() { close(); }

void TFmMain::cmParamsClick() {
    guarded(this, [this] {
        // The unique_ptr deletes the dialog once exec returns, and also when guarded's lambda is
        // left by an exception.
        std::unique_ptr<TFmParams> dlg(new TFmParams(this));
        dlg->exec();
    });
}

void TFmMain::pmAppendClick() {
    // The new row is added through the grid, which also moves the focus to it.
    guarded(this, [this] { static_cast<GoodsGrid *>(uiGrid)->appendRowAndFocus(); });
}

void TFmMain::pmDeleteClick() {
    guarded(this, [this] {
        if (!finishGridEditing())
            return;
        // The rows are taken from the selection as source-table rows before the question is asked,
        // so sorting and filtering in the view do not affect which rows are removed.
        const QList<int> rows = static_cast<GoodsGrid *>(uiGrid)->selectedSourceRows();
        if (dialogs().confirm(this, QStringLiteral("Удалить из таблицы"), QStringLiteral("Подтвердите удаление")) ==
            Answer::Yes)
            dsMemTable->removeRowsAt(rows);
    });
}

void TFmMain::pmDeleteAllClick() {
    guarded(this, [this] {
        if (!finishGridEditing())
            return;
        if (dialogs().confirm(this, QStringLiteral("Удалить все записи"),
                              QStringLiteral("Подтвердите удаление всех записей из таблицы")) == Answer::Yes)
            dsMemTable->clear();
    });
}

void TFmMain::pmValidateClick() {
    guarded(this, [this] {
        if (!finishGridEditing())
            return;
        // checkRows marks rows in the table. The viewport is repainted so that the marks appear
        // even when every row passes.
        const bool ok = dsMemTable->checkRows();
        uiGrid->viewport()->update();
        if (!ok)
            dialogs().message(this, QStringLiteral("Есть ошибки"));
    });
}
