// The cashiers editor: the list, "Применить", the auto-start box, and the
// upload as the register's memory sees it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

#include "EditorTestSupport.h"
#include "Fusers.h"
#include "Ucodepage.h"
#include "qvtalvek.h"

using namespace editor_test;

namespace {

// Starts from a zeroed record. strncpy stops at size-1 bytes, so the barcode stays terminated. The
// name is converted with toAnsi and cut to sizeof name - 1 bytes.
_TalvekUser makeUser(uint8_t number, const QString &name, const char *barcode = "", uint8_t flags = 0,
                     uint8_t attr = 0, uint32_t extra = 0) {
    _TalvekUser user{};
    user.number = number;
    user.attr = attr;
    std::strncpy(user.barcode, barcode, sizeof user.barcode - 1);
    user.flags = flags;
    const QByteArray bytes = toAnsi(name);
    std::memcpy(user.name, bytes.constData(), std::min<size_t>(bytes.size(), sizeof user.name - 1));
    user.extra = extra;
    return user;
}

// Packed cashier blocks: the given records first, empty slots after them.
std::vector<uint8_t> packUsers(const std::vector<_TalvekUser> &users) {
    std::vector<uint8_t> bytes(TALVEK_USERS_SIZE, 0);
    for (size_t i = 0; i < users.size(); ++i)
        qv_talvek_pack_user(bytes.data() + TALVEK_USER_SIZE * i, &users[i]);
    return bytes;
}

// Each test gets the shared application from testApp(); ScriptedDialogs records the message boxes
// that are shown.
class UsersTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }

    // The config pair passed to the form holds the auto-start cashier's number, then 0.
    void fill(TFmUsers &form, const std::vector<_TalvekUser> &users, uint8_t autoStart) {
        const std::vector<uint8_t> bytes = packUsers(users);
        const uint8_t config[2] = {autoStart, 0};
        form.fill(bytes.data(), config);
    }
    static void choose(TFmUsers &form, int i) {
        form.uiUserList->setCurrentItem(form.uiUserList->topLevelItem(i));
    }
    static QString itemText(TFmUsers &form, int i, int column) {
        return form.uiUserList->topLevelItem(i)->text(column);
    }

    ScriptedDialogs dialogs;
};

}  // namespace

// Column 1 shows "A" for a cashier with the active flag and "S" for the cashier whose number
// equals the auto-start value; here that is Петров, number 2.
TEST_F(UsersTest, ListShowsEightSlotsWithMarkers) {
    TFmUsers form;
    fill(form, {makeUser(1, QStringLiteral("Иванов"), "", TALVEK_USER_ACTIVE),
                makeUser(2, QStringLiteral("Петров"))}, 2);
    ASSERT_EQ(form.uiUserList->topLevelItemCount(), 8);
    EXPECT_EQ(itemText(form, 0, 0), QStringLiteral("Иванов"));
    EXPECT_EQ(itemText(form, 0, 1), QStringLiteral("A"));
    EXPECT_EQ(itemText(form, 1, 1), QStringLiteral("S"));
    EXPECT_EQ(itemText(form, 7, 0), QString());
    EXPECT_EQ(itemText(form, 7, 1), QString());

    // With no auto-start cashier every empty slot (number 0) carries "S".
    fill(form, {makeUser(1, QStringLiteral("Иванов"), "", TALVEK_USER_ACTIVE)}, 0);
    EXPECT_EQ(itemText(form, 0, 1), QStringLiteral("A"));
    EXPECT_EQ(itemText(form, 5, 1), QStringLiteral("S"));
    choose(form, 5);
    // An empty slot with number 0 matches auto-start 0, so the box is checked. The password stays
    // masked as "***" and locked until the password button is pressed.
    EXPECT_TRUE(form.uiAutoStart->isChecked());
    EXPECT_EQ(form.uiPassword->text(), QStringLiteral("***"));
    EXPECT_FALSE(form.uiPassword->isEnabled());
}

// Each case starts from a fresh form with Петров (number 2, flags 0x01) chosen and auto-start 1.
// Expected flags are 0x05 with "active" checked and 0x01 without it. Auto-start moves to 2 only in
// the last case, where the box is checked and the apply succeeds.
TEST_F(UsersTest, ApplyValidatesAndStores) {
    struct Case {
        const char *what;
        QString name, barcode;
        bool active, autoStart, changePassword;
        QString password;
        int messages;  // message boxes shown
        QString firstMessage;
        QString storedName;
        const char *storedBarcode;
        uint8_t flags, autoStartAfter;
    };
    const QString unchanged = QStringLiteral("Петров");
    const Case cases[] = {
        {"trimmed name and barcode, active", QStringLiteral("  Сидоров  "), QStringLiteral(" 46000 "),
         true, false, false, {}, 0, {}, QStringLiteral("Сидоров"), "46000", 0x05, 1},
        {"blank name", QStringLiteral("   "), {}, true, true, false, {}, 1,
         QStringLiteral("Имя не может быть пустым"), unchanged, "", 0x01, 1},
        {"blank name and blank password: the name only", {}, {}, false, false, true, {}, 1,
         QStringLiteral("Имя не может быть пустым"), unchanged, "", 0x01, 1},
        {"blank new password", QStringLiteral("Сидоров"), {}, false, false, true, QStringLiteral("  "), 1,
         QStringLiteral("Пароль не может быть пустым"), unchanged, "", 0x01, 1},
        {"new password is applied but reported as not kept", QStringLiteral("Сидоров"), {}, false, false, true,
         QStringLiteral("1234"), 1, {}, QStringLiteral("Сидоров"), "", 0x01, 1},
        {"long name cut to 14, letters in barcode, inactive, auto-start", QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТ"),
         QStringLiteral("12ab"), false, true, false, {}, 0, {}, QStringLiteral("АБВГДЕЖЗИКЛМНО"), "12ab", 0x01, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        TFmUsers form;
        fill(form, {makeUser(1, QStringLiteral("Иванов")), makeUser(2, unchanged, "", 0x01)}, 1);
        choose(form, 1);
        form.uiName->setText(c.name);
        form.uiBarcode->setText(c.barcode);
        form.uiActive->setChecked(c.active);
        form.uiAutoStart->setChecked(c.autoStart);
        if (c.changePassword) {
            form.uiPwdBtn->click();
            EXPECT_TRUE(form.uiPassword->isEnabled());
            EXPECT_TRUE(form.uiPassword->text().isEmpty());
            form.uiPassword->setText(c.password);
        }
        form.uiApply->click();

        // Only the first message text is checked, and only when the case gives one; the password
        // case checks just that one box was shown.
        ASSERT_EQ(dialogs.messages().size(), c.messages);
        if (!c.firstMessage.isEmpty()) {
            EXPECT_EQ(dialogs.messages().first(), c.firstMessage);
        }
        const _TalvekUser &user = form.userList().record(1);
        EXPECT_EQ(fromAnsi(user.name, sizeof user.name), c.storedName);
        EXPECT_STREQ(user.barcode, c.storedBarcode);
        EXPECT_EQ(user.flags, c.flags);
        EXPECT_EQ(user.number, 2);
        EXPECT_EQ(form.userList().autoStart(), c.autoStartAfter);
        // Every case that applies changes the name, so a stored name other than "Петров" means the
        // apply went through.
        const bool applied = c.storedName != unchanged;
        if (applied) {
            // A successful apply clears the selection and locks the password again.
            EXPECT_TRUE(form.uiUserList->selectedItems().isEmpty());
            EXPECT_FALSE(form.uiPassword->isEnabled());
            EXPECT_EQ(itemText(form, 1, 0), c.storedName);
        }
    }
}

// Clicking the chosen cashier again reloads the fields from the stored record, so unapplied edits
// are lost.
TEST_F(UsersTest, ClickingTheChosenCashierAgainDropsEditsNotApplied) {
    TFmUsers form;
    fill(form, {makeUser(1, QStringLiteral("Иванов"), "", TALVEK_USER_ACTIVE)}, 0);
    choose(form, 0);
    form.uiName->setText(QStringLiteral("Сидоров"));
    form.uiBarcode->setText(QStringLiteral("46001"));
    form.uiActive->setChecked(false);
    // The signal is emitted directly because making the already current item current again would
    // raise no change.
    emit form.uiUserList->itemClicked(form.uiUserList->topLevelItem(0), 0);
    EXPECT_EQ(form.uiName->text(), QStringLiteral("Иванов"));
    EXPECT_EQ(form.uiBarcode->text(), QString());
    EXPECT_TRUE(form.uiActive->isChecked());
}

// Auto-start starts at 2 (Петров). Checking the box for Иванов waits for "Применить", but clearing
// it for Петров drops auto-start to 0 and removes his "S" at once.
TEST_F(UsersTest, UncheckingAutoStartClearsItAtOnceCheckingWaitsForApply) {
    TFmUsers form;
    fill(form, {makeUser(1, QStringLiteral("Иванов")), makeUser(2, QStringLiteral("Петров"))}, 2);
    choose(form, 0);
    form.uiAutoStart->setChecked(true);  // checking another cashier: nothing yet
    EXPECT_EQ(form.userList().autoStart(), 2);
    choose(form, 1);                     // choosing never changes the number
    EXPECT_TRUE(form.uiAutoStart->isChecked());
    EXPECT_EQ(form.userList().autoStart(), 2);
    form.uiAutoStart->setChecked(false);
    EXPECT_EQ(form.userList().autoStart(), 0);
    EXPECT_EQ(itemText(form, 1, 1), QString());
}

// Case 0 applies Иванов with the box clear, so toggling it afterwards concerns him and auto-start
// stays 2. Case 1 applies Петров with the box checked, so clearing it afterwards drops auto-start
// to 0.
TEST_F(UsersTest, AfterApplyTheAutoStartBoxStillBelongsToTheAppliedCashier) {
    struct Case {
        const char *what;
        int applied;         // cashier applied with the box cleared, then the box is checked and cleared
        uint8_t autoStartAfter;
    };
    const Case cases[] = {
        {"another cashier: the auto-start cashier stays", 0, 2},
        {"the auto-start cashier itself: cleared at once", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TFmUsers form;
        fill(form, {makeUser(1, QStringLiteral("Иванов")), makeUser(2, QStringLiteral("Петров"))}, 2);
        choose(form, c.applied);
        form.uiAutoStart->setChecked(c.applied == 1);
        form.uiApply->click();
        ASSERT_TRUE(form.uiUserList->selectedItems().isEmpty());
        form.uiAutoStart->setChecked(true);
        form.uiAutoStart->setChecked(false);
        EXPECT_EQ(form.userList().autoStart(), c.autoStartAfter);
    }
    // Before any cashier was chosen the box belongs to none.
    TFmUsers form;
    // No cashier is chosen, so toggling the box leaves auto-start at 1.
    fill(form, {makeUser(1, QStringLiteral("Иванов"))}, 1);
    form.uiAutoStart->setChecked(true);
    form.uiAutoStart->setChecked(false);
    EXPECT_EQ(form.userList().autoStart(), 1);
}

// Eight first-block records, only two of them filled, are followed by a ninth in the second block.
// After reading them back and applying "Сидоров" with auto-start for cashier 2, the second block
// in the register is changed. Saving must write only the first block and keep that change.
TEST_F(UsersTest, UploadWritesFirstBlockKeepsSecondAndConfig) {
    EmulatedRegister reg;
    ASSERT_TRUE(reg.started());
    const std::vector<_TalvekUser> firstBlock = {
        makeUser(1, QStringLiteral("Иванов"), "123456789012", TALVEK_USER_ACTIVE, 0x11, 0xA1B2C3D4),
        makeUser(2, QStringLiteral("Петров"), "", 0x01, 0, 7)};
    std::vector<_TalvekUser> all = firstBlock;
    all.resize(8);
    all.push_back(makeUser(9, QStringLiteral("Второй блок")));
    const std::vector<uint8_t> users = packUsers(all);
    writeSettingsBlocks(reg.emu, UsersBlock, users);
    const std::vector<uint8_t> config = patternBlock(3);
    writeSettingsBlocks(reg.emu, ConfigBlock, config);

    const std::optional<UsersData> data = readUsers(nullptr);
    ASSERT_TRUE(data);
    EXPECT_TRUE(std::equal(users.begin(), users.end(), data->users.begin()));
    TFmUsers form;
    form.fill(data->users.data(), data->config.data());
    choose(form, 1);
    form.uiName->setText(QStringLiteral("Сидоров"));
    form.uiAutoStart->setChecked(true);
    form.uiApply->click();

    // The register changed the second block after the editor opened: that stays.
    std::vector<uint8_t> secondBlock = patternBlock(9);
    std::vector<uint8_t> changed = users;
    // Byte 256 is where the second block starts in the packed cashier data.
    std::copy(secondBlock.begin(), secondBlock.end(), changed.begin() + 256);
    writeSettingsBlocks(reg.emu, UsersBlock, changed);

    form.uiSave->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});

    std::vector<uint8_t> expected = changed;
    _TalvekUser edited = firstBlock[1];
    // The name is zeroed before the new one is copied in, so no tail of "Петров" remains. Barcode,
    // flags, attr and extra keep their original values.
    std::memset(edited.name, 0, sizeof edited.name);
    const QByteArray name = toAnsi(QStringLiteral("Сидоров"));
    std::memcpy(edited.name, name.constData(), static_cast<size_t>(name.size()));
    qv_talvek_pack_user(expected.data() + TALVEK_USER_SIZE, &edited);
    EXPECT_EQ(settingsBlocks(reg.emu, UsersBlock, 2), expected);

    std::vector<uint8_t> expectedConfig = config;
    // Only config bytes 80 and 81 change, to auto-start 2 and 0; the rest of the pattern is kept.
    expectedConfig[80] = 2;
    expectedConfig[81] = 0;
    EXPECT_EQ(settingsBlocks(reg.emu, ConfigBlock), expectedConfig);
}

// Loading shows no dialog at all and replaces the whole list with the register's records.
TEST_F(UsersTest, LoadReplacesTheList) {
    EmulatedRegister reg;
    ASSERT_TRUE(reg.started());
    writeSettingsBlocks(reg.emu, UsersBlock, packUsers({makeUser(3, QStringLiteral("Новый"))}));
    TFmUsers form;
    fill(form, {makeUser(1, QStringLiteral("Иванов"))}, 1);
    form.uiLoad->click();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(itemText(form, 0, 0), QStringLiteral("Новый"));
    EXPECT_EQ(form.userList().record(0).number, 3);
}

// A closed port in the config gives error 10061 with no writes. A layout without a settings area
// makes the synchronisation read fail with -3. A refused 0xC3 write gives -2, after which the
// configuration block is not written.
TEST_F(UsersTest, FailedUploadsReportTheirStep) {
    struct Case {
        const char *what;
        bool settingsArea;
        bool refuseWrite;
        bool closed;
        QString message;
        int writes;  // block writes that reached the register
    };
    const Case cases[] = {
        {"connection refused", true, false, true, QStringLiteral("Ошибка подключения 10061"), 0},
        {"synchronisation read fails", false, false, false, QStringLiteral("Ошибка синхронизации -3"), 0},
        {"cashier write refused: configuration not written", true, true, false,
         QStringLiteral("Ошибка выгрузки данных -2"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        EmulatedRegister reg(c.settingsArea ? talvek_emu::Layout() : noSettingsArea());
        ASSERT_TRUE(reg.started());
        std::optional<TempConfig> closed;
        if (c.closed)
            closed.emplace(closedPort());
        if (c.refuseWrite)
            refuseRequest(reg.emu, 0xC3);
        TFmUsers form;
        fill(form, {makeUser(1, QStringLiteral("Иванов"))}, 1);
        form.uiSave->click();
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        // Counts the 0xC3 block writes that reached the register.
        EXPECT_EQ(requestCount(reg.emu, 0xC3), c.writes);
    }
}
