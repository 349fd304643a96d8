/*
 * The cashier editor. readUsers reads the users block and the user config in one session; fill
 * hands both to m_list and rebuilds the two-column list, with the name and the marker for each
 * cashier. Highlighting a row copies that record into the edits while m_filling is set, so the
 * auto-start handler ignores these programmatic toggles, and m_shown remembers which cashier the
 * edits show. "Применить" collects the edits into a UserEdit for m_list.apply and then rebuilds
 * the list, which clears the selection. "Выгрузить" reads the current users block, packs m_list
 * over it, and writes the users and then the config in one session, choosing the failure text step
 * by step.
 */
#include "Fusers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Udialogs.h"
#include "Ueditorparts.h"
#include "Usession.h"
#include "qvtalvek.h"

namespace {

// The mask stands in the disabled password edit whenever no new password is being typed.
const QString PasswordMask = QStringLiteral("***");

// The cashier record has no place for a password, so none reaches the register.
const QString PasswordNotKept =
    QStringLiteral("Пароль не сохранён: ККМ не хранит пароли кассиров, он не будет выгружен");

}  // namespace

std::optional<UsersData> readUsers(QWidget *parent) {
    UsersData data;
    const bool ok = runSession(parent, QStringLiteral("Ошибка загрузки данных %d"), [&](QV_TALVEK s) {
        // The config is read only when the users block was read.
        int32_t result = qv_talvek_read_users(s, data.users.data());
        if (result == 0)
            result = qv_talvek_read_usercfg(s, data.config.data());
        return result;
    });
    if (!ok)
        return std::nullopt;
    return data;
}

TFmUsers::TFmUsers(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFmUsers"));
    setWindowTitle(QStringLiteral("Кассиры"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(447, 337);
    buildLayout();
    FormCreate();
}

void TFmUsers::buildLayout() {
    uiUserList = new QTreeWidget;
    uiUserList->setObjectName(QStringLiteral("uiUserList"));
    // Column 0 holds the name and column 1 the marker; with no header the columns are sized to
    // their contents.
    uiUserList->setColumnCount(2);
    uiUserList->setHeaderHidden(true);
    uiUserList->setRootIsDecorated(false);
    uiUserList->setSelectionBehavior(QAbstractItemView::SelectRows);
    uiUserList->setSelectionMode(QAbstractItemView::SingleSelection);
    uiUserList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    uiUserList->header()->setStretchLastSection(false);

    uiName = new QLineEdit;
    uiName->setObjectName(QStringLiteral("uiName"));
    uiBarcode = new QLineEdit;
    uiBarcode->setObjectName(QStringLiteral("uiBarcode"));
    uiPassword = new QLineEdit;
    uiPassword->setObjectName(QStringLiteral("uiPassword"));
    // The edit stays disabled until "Сменить"; uiApplyClick reads its enabled state as the sign
    // that a new password was typed.
    uiPassword->setEnabled(false);
    uiPwdBtn = new QPushButton(QStringLiteral("Сменить"));
    uiPwdBtn->setObjectName(QStringLiteral("uiPwdBtn"));
    uiAutoStart = new QCheckBox(QStringLiteral("Автостарт (S):"));
    uiAutoStart->setObjectName(QStringLiteral("uiAutoStart"));
    uiAutoStart->setLayoutDirection(Qt::RightToLeft);  // caption on the left
    uiActive = new QCheckBox(QStringLiteral("Активный (A):"));
    uiActive->setObjectName(QStringLiteral("uiActive"));
    uiActive->setLayoutDirection(Qt::RightToLeft);
    uiApply = new QPushButton(QStringLiteral("Применить"));
    uiApply->setObjectName(QStringLiteral("uiApply"));
    // Not default buttons: Enter in an edit must not press them.
    for (QPushButton *button : {uiPwdBtn, uiApply})
        button->setAutoDefault(false);

    auto *editPanel = new QWidget;
    auto *grid = new QGridLayout(editPanel);
    grid->addWidget(buddyLabel(QStringLiteral("Имя:"), uiName, editPanel), 0, 0);
    grid->addWidget(uiName, 0, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("ШК:"), uiBarcode, editPanel), 1, 0);
    grid->addWidget(uiBarcode, 1, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("Пароль:"), uiPassword, editPanel), 2, 0);
    grid->addWidget(uiPassword, 2, 1);
    grid->addWidget(uiPwdBtn, 2, 2);
    grid->addWidget(uiAutoStart, 3, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(uiActive, 4, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(uiApply, 5, 2);
    grid->setRowStretch(6, 1);

    Splitter1 = listBesideEditor(this, uiUserList, editPanel, 447, 169);
    QWidget *bottomPanel = loadSaveBar(this, uiLoad, uiSave);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bottomPanel);

    // Any change of the chosen cashier fills the edits, also from the keyboard,
    // so "Применить" never stores one cashier's edits into another.
    connect(uiUserList, &QTreeWidget::itemSelectionChanged, this, &TFmUsers::uiUserListClick);
    // A click on the chosen cashier shows the record again, dropping edits not applied.
    connect(uiUserList, &QTreeWidget::itemClicked, this, &TFmUsers::uiUserListClick);
    connect(uiPwdBtn, &QPushButton::clicked, this, &TFmUsers::uiPwdBtnClick);
    connect(uiAutoStart, &QCheckBox::toggled, this, &TFmUsers::uiAutoStartClick);
    connect(uiApply, &QPushButton::clicked, this, &TFmUsers::uiApplyClick);
    connect(uiLoad, &QPushButton::clicked, this, &TFmUsers::uiLoadClick);
    connect(uiSave, &QPushButton::clicked, this, &TFmUsers::uiSaveClick);
}

void TFmUsers::FormCreate() {
    uiName->setMaxLength(UserList::NameMax);
    uiBarcode->setMaxLength(UserList::BarcodeMax);
    // m_filling starts cleared, so the first real toggle of auto-start is handled.
    m_filling = false;
}

void TFmUsers::fill(const uint8_t *users, const uint8_t *config) {
    m_list.fill(users, config);
    // No cashier is shown after a fill, so unchecking auto-start before a row is chosen changes
    // nothing.
    m_shown = -1;
    rebuildList();
}

void TFmUsers::rebuildList() {
    // Repainting is paused while every item is replaced.
    uiUserList->setUpdatesEnabled(false);
    uiUserList->clear();
    for (int i = 0; i < UserList::Count; ++i) {
        // Each row also stores its cashier index in column 0 under Qt::UserRole; row i is cashier
        // i.
        auto *item = new QTreeWidgetItem(uiUserList, {m_list.name(i), m_list.marker(i)});
        item->setData(0, Qt::UserRole, i);
    }
    // Nothing is selected after a rebuild, so "Применить" needs a fresh choice, while m_shown
    // still names the cashier last shown.
    uiUserList->clearSelection();
    uiUserList->setUpdatesEnabled(true);
}

void TFmUsers::refreshMarkers() {
    // Markers are updated in place, keeping the selection and the edits, because the rows match
    // m_list indexes as rebuildList created them.
    for (int i = 0; i < uiUserList->topLevelItemCount(); ++i)
        uiUserList->topLevelItem(i)->setText(1, m_list.marker(i));
}

int TFmUsers::selectedIndex() const {
    const QList<QTreeWidgetItem *> selected = uiUserList->selectedItems();
    // Gives -1 when nothing is selected, and the handlers then do nothing.
    return selected.isEmpty() ? -1 : uiUserList->indexOfTopLevelItem(selected.first());
}

void TFmUsers::uiUserListClick() {
    const int i = selectedIndex();
    if (i < 0)
        return;
    // The flag is cleared only after the last setChecked, so the toggled signals that these calls
    // emit return early in uiAutoStartClick.
    m_filling = true;
    m_shown = i;
    uiName->setText(m_list.name(i));
    uiBarcode->setText(m_list.barcode(i));
    uiActive->setChecked(m_list.isActive(i));
    uiAutoStart->setChecked(m_list.isAutoStart(i));
    // Showing a record drops any password opened for the cashier shown before.
    uiPassword->setText(PasswordMask);
    uiPassword->setEnabled(false);
    m_filling = false;
}

void TFmUsers::uiPwdBtnClick() {
    // The edit is emptied and focused, and from now on "Применить" treats the typed text as a new
    // password.
    uiPassword->setEnabled(true);
    uiPassword->clear();
    uiPassword->setFocus();
}

void TFmUsers::uiAutoStartClick(bool checked) {
    // Toggles made while filling, and any checking, end here.
    if (m_filling || checked)
        return;
    // Unchecking takes effect at once, but only on the auto-start cashier
    // itself (also after "Применить" cleared the selection); checking waits
    // for "Применить".
    if (m_shown < 0 || !m_list.isAutoStart(m_shown))
        return;
    // Refreshing the markers rather than rebuilding keeps the current choice and its edits.
    m_list.clearAutoStart();
    refreshMarkers();
}

void TFmUsers::uiApplyClick() {
    const int i = selectedIndex();
    if (i < 0)
        return;
    UserEdit edit;
    edit.name = uiName->text();
    edit.barcode = uiBarcode->text();
    edit.active = uiActive->isChecked();
    edit.autoStart = uiAutoStart->isChecked();
    // Whether the password edit is enabled tells whether "Сменить" was pressed.
    edit.passwordOpen = uiPassword->isEnabled();
    edit.password = uiPassword->text();
    // A refusal returns early, leaving the edits as typed so they can be corrected.
    switch (m_list.apply(i, edit)) {
    case UserList::ApplyResult::EmptyName:
        dialogs().message(this, QStringLiteral("Имя не может быть пустым"));
        return;
    case UserList::ApplyResult::EmptyPassword:
        dialogs().message(this, QStringLiteral("Пароль не может быть пустым"));
        return;
    case UserList::ApplyResult::Applied:
        break;
    }
    // After an applied edit the password edit is masked and locked again. The rebuild shows the
    // new name and markers but clears the selection.
    uiPassword->setText(PasswordMask);
    uiPassword->setEnabled(false);
    rebuildList();
    // The notice follows an accepted edit only when a password was typed.
    if (edit.passwordOpen)
        dialogs().message(this, PasswordNotKept);
}

void TFmUsers::uiLoadClick() {
    guarded(this, [this] {
        if (const std::optional<UsersData> data = readUsers(this))
            fill(data->users.data(), data->config.data());
    });
}

void TFmUsers::uiSaveClick() {
    guarded(this, [this] {
        const bool ok = runSessionWith(
            this, QStringLiteral("Ошибка подключения %d"), [this](QV_TALVEK s, QString &failFormat) {
                // The second cashier block goes back as the register holds it now.
                std::array<uint8_t, TALVEK_USERS_SIZE> users{};
                // The users block is read in the same session just before the write, and a failure
                // of this read is reported as a synchronisation error.
                int32_t result = qv_talvek_read_users(s, users.data());
                if (result != 0) {
                    failFormat = QStringLiteral("Ошибка синхронизации %d");
                    return result;
                }
                // m_list is packed over the block just read, and a nonzero pack result ends the
                // session before anything is written.
                result = m_list.pack(users.data());
                if (result != 0) {
                    failFormat = QStringLiteral("Ошибка конвертации %d");
                    return result;
                }
                result = qv_talvek_write_users(s, users.data());
                if (result == 0) {
                    // The config from m_list is written only after the users block was written.
                    const std::array<uint8_t, TALVEK_USERCFG_SIZE> config = m_list.config();
                    result = qv_talvek_write_usercfg(s, config.data());
                }
                // This text covers a failure of either write; it is set on success too, which is
                // harmless.
                failFormat = QStringLiteral("Ошибка выгрузки данных %d");
                return result;
            });
        if (ok)
            dialogs().message(this, QStringLiteral("Выгрузка завершена"));
    });
}
