// The cashiers editor: the first cashier block's eight cashiers, the
// auto-start cashier, and their upload.
#pragma once

#include <QDialog>
#include <optional>

#include "Uusers.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;

// Reads the cashier blocks and the cashier configuration in a session of
// its own; shows the failure and gives nothing when it fails. The pre-read
// and "Загрузить" both use it.
std::optional<UsersData> readUsers(QWidget *parent);

class TFmUsers : public QDialog {
    Q_OBJECT
public:
    explicit TFmUsers(QWidget *parent = nullptr);

    // Takes a 512-byte cashier buffer and a 2-byte cashier configuration.
    void fill(const uint8_t *users, const uint8_t *config);
    const UserList &userList() const { return m_list; }

    QTreeWidget *uiUserList = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLineEdit *uiName = nullptr;
    QLineEdit *uiBarcode = nullptr;
    QLineEdit *uiPassword = nullptr;
    QPushButton *uiPwdBtn = nullptr;
    QCheckBox *uiAutoStart = nullptr;
    QCheckBox *uiActive = nullptr;
    QPushButton *uiApply = nullptr;
    QPushButton *uiLoad = nullptr;
    QPushButton *uiSave = nullptr;

public slots:
    void uiUserListClick();
    void uiPwdBtnClick();
    void uiAutoStartClick(bool checked);
    void uiApplyClick();
    void uiLoadClick();
    void uiSaveClick();

private:
    void buildLayout();
    void FormCreate();
    void rebuildList();
    void refreshMarkers();
    int selectedIndex() const;

    UserList m_list;
    bool m_filling = false;
    // The cashier the edit controls were last filled from (-1: none since
    // the list was filled); it stays after "Применить" clears the selection.
    int m_shown = -1;
};
