// The limits editor against the emulator, and the amount conversions it uses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <limits>
#include <memory>

#include "Flimits.h"
#include "SettingsTestSupport.h"
#include "Ucalcedit.h"
#include "Ucodepage.h"
#include "Umoney.h"

using namespace settings_test;

namespace {

// The results are truncated, never rounded: 12.345 gives 1234. Plain truncation of the double
// 0.29*100 (28.999999999999996) would give 28, but the expected count is 29, the decimal as typed.
// Negative and NaN values give 0, and values past the range give the uint64 maximum.
TEST(Money, ScaledTruncReadsTheDecimalTheOperatorTyped) {
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    struct Case {
        double value;
        double scale;
        uint64_t count;
    } cases[] = {
        {1500.5, 10000, 15005000},
        {0.0003, 10000, 3},
        {0.29, 100, 29},
        {12.345, 100, 1234},  // a real fraction is cut, not rounded
        {99.999, 100, 9999},
        {0, 10000, 0},
        {-1, 10000, 0},
        {std::nan(""), 10000, 0},
        {1e300, 10000, top},
        {Umoney::maxAmount(), 10000, top},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Umoney::scaledTrunc(c.value, c.scale), c.count);
    }
}

TEST(Money, StoredCountsSurviveTheWayThroughTheEdit) {
    for (uint64_t count : {uint64_t(1), uint64_t(3), uint64_t(7), uint64_t(11000), uint64_t(15005000),
                           uint64_t(99999999), uint64_t(123456789012345)}) {
        SCOPED_TRACE(count);
        // Each count is shown with four places and read back through scaledTrunc, and it must come
        // back unchanged.
        const double shown = Umoney::unscaled(count, Umoney::AmountScale, 4);
        EXPECT_EQ(Umoney::scaledTrunc(shown, Umoney::AmountScale), count);
    }
    // An erased register (all bits set) uploads the same bytes back.
    const uint64_t erased = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(Umoney::scaledTrunc(Umoney::unscaled(erased, Umoney::AmountScale, 4), Umoney::AmountScale),
              erased);
}

// The default index moves to count-1 only when the count drops to the default index or below:
// count 5 with index 9 gives 4. Count 1, a count above the index, and no selection (-1) leave it
// unmoved.
TEST(LimitsRules, TheDefaultDepartmentFollowsALowerCount) {
    struct Case {
        int count;
        int defIndex;
        int expected;  // -2: stays where it is, no message
    } cases[] = {
        {5, 9, 4}, {2, 9, 1}, {9, 9, 8}, {1, 9, -2}, {10, 9, -2}, {16, 3, -2}, {5, -1, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.defIndex));
        const auto moved = Ulimits::defDeptForCount(c.count, c.defIndex);
        EXPECT_EQ(moved.value_or(-2), c.expected);
    }
}

class LimitsEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale makes the spin boxes show "1500.5" with a dot. TearDown restores the system
        // locale.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(reg.started());
        // The limits record takes the department count at 32, the default department (1-based) at
        // 33, and little-endian 8-byte amounts at 44 (price), 52, 60 (deposit) and 68 (quantity).
        // Four flag bytes at 76 follow. The amounts are in ten-thousandths.
        config.assign(256, 0x5A);  // every byte outside the limits must survive
        config[32] = 16;
        config[33] = 10;
        putLe(&config[44], 15005000, 8);  // 1500.5
        putLe(&config[52], 0x7777777777777777ull, 8);
        putLe(&config[60], 1000000, 8);  // 100
        putLe(&config[68], 30000, 8);    // 3
        // Going by the upload cases, bit 0 is the automatic collection box and bit 1 is price
        // editing. 0xFFFFFFF1 has bit 0 set and bit 1 clear.
        putLe(&config[76], 0xFFFFFFF1u, 4);
        writeSettingsBlocks(reg.emu, kConfigBlock, config);
        depts.assign(256, 0);
        for (int i = 0; i < 16; ++i)
            putDept(depts, i, 0x40, toAnsi(QStringLiteral("Отдел %1").arg(i + 1)), 1, 6);
        writeSettingsBlocks(reg.emu, kDeptBlock, depts);

        auto buffers = TFmLimits::preRead(nullptr);
        ASSERT_TRUE(buffers.has_value());
        form = std::make_unique<TFmLimits>(nullptr, *buffers);
        // The requests made while reading are dropped, so writeRequests counts only the test's own
        // traffic.
        reg.emu.clearRequests();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void setAmounts(double price, double deposit, double quant) {
        form->uiMaxPrice->setValue(price);
        form->uiMaxDeposit->setValue(deposit);
        form->uiMaxQuant->setValue(quant);
    }
    int writeRequests() const {
        int n = 0;
        for (const talvek_emu::Request &r : reg.emu.requests())
            n += r.command == kWriteCommand ? 1 : 0;
        return n;
    }

    EmulatedRegister reg;
    ScriptedDialogs dialogs;
    Bytes config, depts;
    std::unique_ptr<TFmLimits> form;
};

TEST_F(LimitsEditor, ShowsTheRecordAndOffersAllSixteenDepartments) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ограничения"));
    EXPECT_EQ(form->uiMaxDept->value(), 16);
    ASSERT_EQ(form->uiDefDept->count(), 16);
    EXPECT_EQ(form->uiDefDept->itemText(15), QStringLiteral("Отдел 16"));
    // Byte 33 holds 10, a 1-based department number, so the combo box shows index 9.
    EXPECT_EQ(form->uiDefDept->currentIndex(), 9);
    EXPECT_DOUBLE_EQ(form->uiMaxPrice->value(), 1500.5);
    EXPECT_EQ(form->uiMaxPrice->text(), QStringLiteral("1500.5"));
    EXPECT_DOUBLE_EQ(form->uiMaxDeposit->value(), 100);
    EXPECT_EQ(form->uiMaxDeposit->text(), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(form->uiMaxQuant->value(), 3);
    EXPECT_TRUE(form->uiAutoIncass->isChecked());
    EXPECT_FALSE(form->uiEditPrice->isChecked());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(LimitsEditor, LoweringTheCountBelowTheDefaultMovesItWithAMessage) {
    // Under the rule table, a count of 1 leaves the default unmoved. Count 5 moves index 9 to 4
    // with one message, and raising the count to 12 moves nothing.
    form->uiMaxDept->setValue(1);
    EXPECT_EQ(form->uiDefDept->currentIndex(), 9);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    form->uiMaxDept->setValue(5);
    EXPECT_EQ(form->uiDefDept->currentIndex(), 4);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Отдел по умолчанию изменен!")});
    form->uiMaxDept->setValue(12);
    EXPECT_EQ(form->uiDefDept->currentIndex(), 4);
    EXPECT_EQ(dialogs.messages().size(), 1);
}

// Price is checked first, then deposit, then quantity. 0.00004 truncates to 0 at four places, so
// it counts as zero. Every refusal comes before any connection, so the config block is left
// unchanged.
TEST_F(LimitsEditor, UploadChecksTheThreeMaximaInOrderBeforeConnecting) {
    struct Case {
        double price, deposit, quant;
        const char *message;
    } cases[] = {
        {0, 0, 0, "Некорректное значением Макс.цены"},
        {-1, 5, 5, "Некорректное значением Макс.цены"},
        {0.00004, 5, 5, "Некорректное значением Макс.цены"},  // 0 at four places
        {10, 0, 0, "Некорректное значением Макс.депозита"},
        {10, 5, 0, "Некорректное значением Макс.количества"},
        {10, 5, -0.5, "Некорректное значением Макс.количества"},
    };
    const int connections = reg.emu.connectionsAccepted();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        setAmounts(c.price, c.deposit, c.quant);
        form->uiSave->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(reg.emu.connectionsAccepted(), connections);
    EXPECT_EQ(settingsBlocks(reg.emu, kConfigBlock), config);
}

// Each upload writes one request. Byte 33 gets the index plus one, or 0 when nothing is selected.
// 250.25 becomes 2502500 and 0.0003 becomes 3, and the amount at 52 is written as 0. The other
// bytes keep 0x5A.
TEST_F(LimitsEditor, UploadWritesOnlyTheLimitsBytesOfTheConfigBlock) {
    struct Case {
        bool autoIncass, editPrice;
        int defIndex;
        uint32_t flags;
        uint8_t defDept;
    } cases[] = {
        {true, true, 2, 3, 3},
        {false, false, -1, 0, 0},
        {false, true, 15, 2, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        dialogs.clear();
        form->uiMaxDept->setValue(12);
        form->uiDefDept->setCurrentIndex(c.defIndex);
        setAmounts(1500.5, 250.25, 0.0003);
        form->uiAutoIncass->setChecked(c.autoIncass);
        form->uiEditPrice->setChecked(c.editPrice);
        form->uiSave->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});

        Bytes expected = config;
        expected[32] = 12;
        expected[33] = c.defDept;
        putLe(&expected[44], 15005000, 8);
        putLe(&expected[52], 0, 8);
        putLe(&expected[60], 2502500, 8);
        putLe(&expected[68], 3, 8);
        putLe(&expected[76], c.flags, 4);
        EXPECT_EQ(settingsBlocks(reg.emu, kConfigBlock), expected);
    }
    EXPECT_EQ(settingsBlocks(reg.emu, kDeptBlock), depts);
    EXPECT_EQ(writeRequests(), 3);  // one per upload, none to the departments
}

TEST_F(LimitsEditor, UploadFailuresAreReportedWithTheirCode) {
    expectUploadFailuresReported(reg.emu, dialogs, form->uiSave);
}

// Loading a count of 3 with default 2 (index 1) shows no message, even though the default index
// shown before loading was above the new count.
TEST_F(LimitsEditor, LoadShowsTheRegistersValuesWithoutMessages) {
    form->uiMaxPrice->setValue(0);
    Bytes changed = config;
    changed[32] = 3;  // below the default department the editor shows now
    changed[33] = 2;
    writeSettingsBlocks(reg.emu, kConfigBlock, changed);
    form->uiLoad->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(form->uiMaxDept->value(), 3);
    EXPECT_EQ(form->uiDefDept->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(form->uiMaxPrice->value(), 1500.5);

    form->uiMaxPrice->setValue(7);
    // With the settings area's region entry zeroed, Load fails with code -3 and keeps the values
    // already edited.
    reg.emu.setRegionEntry(0, 0, 0, 0);  // the settings area disappears
    form->uiLoad->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка загрузки данных -3")});
    EXPECT_DOUBLE_EQ(form->uiMaxPrice->value(), 7);
}

// A count of 0 shows at the spin box minimum 1, and department 200 leaves no selection. Saving
// then writes 1 and 0. The all-ones price survives the load and save round trip unchanged.
TEST_F(LimitsEditor, ValuesOutsideTheControlsRangesShowAtTheNearestBound) {
    Bytes odd = config;
    odd[32] = 0;
    odd[33] = 200;  // no such department
    putLe(&odd[44], std::numeric_limits<uint64_t>::max(), 8);
    writeSettingsBlocks(reg.emu, kConfigBlock, odd);
    form->uiLoad->click();
    EXPECT_EQ(form->uiMaxDept->value(), 1);
    EXPECT_EQ(form->uiDefDept->currentIndex(), -1);
    form->uiSave->click();
    const Bytes written = settingsBlocks(reg.emu, kConfigBlock);
    EXPECT_EQ(written[32], 1);
    EXPECT_EQ(written[33], 0);
    EXPECT_EQ(getLe(&written[44], 8), std::numeric_limits<uint64_t>::max());
}

}  // namespace
