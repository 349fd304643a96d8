// The taxes editor against the emulator.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <memory>

#include "Ftaxes.h"
#include "SettingsTestSupport.h"
#include "Ucalcedit.h"
#include "Ucodepage.h"

using namespace settings_test;

namespace {

// Names are compared over the whole array, including bytes after the terminator.
bool sameTax(const _TalvekTax &a, const _TalvekTax &b) {
    return a.attr == b.attr && std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.rate == b.rate &&
           a.inclusive == b.inclusive;
}

class TaxesEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // With the C locale, rates show with a decimal point ("18.00%"). TearDown restores the
        // system locale.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(reg.started());
        taxes.assign(256, 0xEE);  // bytes 120-255 must survive every upload
        // Five records of 24 bytes take bytes 0–119. Record 2 has inclusive byte 7, record 3 has
        // an empty name, and record 4 has a 19-byte name, the editor's limit.
        putTax(taxes, 0, 0xA1, toAnsi(QStringLiteral("НДС 18%")), 1800, 0);
        putTax(taxes, 1, 0xA2, toAnsi(QStringLiteral("НДС 10%")), 1000, 1);
        putTax(taxes, 2, 0xA3, toAnsi(QStringLiteral("Налог 12,5")), 1250, 7);
        putTax(taxes, 3, 0xA4, QByteArray(), 0, 0);
        putTax(taxes, 4, 0xA5, "ABCDEFGHIJKLMNOPQRS", 9999, 0);
        writeSettingsBlocks(reg.emu, kTaxBlock, taxes);
        // The department blocks are filled with 0x3C so a later check can show that uploads leave
        // them alone.
        depts.assign(256, 0x3C);
        writeSettingsBlocks(reg.emu, kDeptBlock, depts);

        auto buffer = TFmTaxes::preRead(nullptr);
        ASSERT_TRUE(buffer.has_value());
        form = std::make_unique<TFmTaxes>(nullptr, *buffer);
        // Requests sent while reading are cleared, so the request counts in the tests start from
        // zero.
        reg.emu.clearRequests();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The row is selected first, because changing the row refills the editor fields.
    void applyEdit(int row, const QString &name, double percent, bool inclusive) {
        form->uiTaxList->setCurrentRow(row);
        form->uiName->setText(name);
        form->uiValue->setValue(percent);
        form->uiInclusive->setChecked(inclusive);
        form->uiApply->click();
    }

    EmulatedRegister reg;
    ScriptedDialogs dialogs;
    Bytes taxes, depts;
    std::unique_ptr<TFmTaxes> form;
};

// The rate is stored in hundredths: 1800 shows as 18.00% and 9999 as 99.99%. The empty record
// lists as an empty row.
TEST_F(TaxesEditor, ListsTheFiveTaxesAndShowsTheChosenOne) {
    ASSERT_EQ(form->uiTaxList->count(), 5);
    EXPECT_EQ(form->uiTaxList->item(3)->text(), QString());
    EXPECT_EQ(form->uiName->maxLength(), 19);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Налоги"));
    struct Case {
        int row;
        const char *name;
        double percent;
        const char *shown;
        bool inclusive;
    } cases[] = {
        {0, "НДС 18%", 18.0, "18.00%", false},
        {2, "Налог 12,5", 12.5, "12.50%", true},  // any non-zero byte is inclusive
        {4, "ABCDEFGHIJKLMNOPQRS", 99.99, "99.99%", false},
        {3, "", 0.0, "0.00%", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        form->uiTaxList->setCurrentRow(c.row);
        EXPECT_EQ(form->uiName->text(), QString::fromUtf8(c.name));
        EXPECT_DOUBLE_EQ(form->uiValue->value(), c.percent);
        EXPECT_EQ(form->uiValue->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(form->uiInclusive->isChecked(), c.inclusive);
    }
}

// Each case edits tax 1 ("НДС 10%", 1000, inclusive 1). A blank name, after trimming, is reported
// before the rate is checked, so "" with -1 yields only the name message. Rates must be at least 0
// and below 100, and are stored as percent × 100 rounded. A rejected edit leaves the record as
// loaded, and attr 0xA2 and the other records never change.
TEST_F(TaxesEditor, ApplyValidatesTheNameFirstThenTheRate) {
    struct Case {
        const char *typed;
        double percent;
        bool inclusive;
        const char *message;  // nullptr: accepted
        const char *stored;
        uint16_t rate;
    } cases[] = {
        {"  Акциз  ", 18.0, true, nullptr, "Акциз", 1800},
        {"НДС", 99.5, false, nullptr, "НДС", 9950},
        {"НДС", 0.0, false, nullptr, "НДС", 0},
        {"НДС", 0.29, false, nullptr, "НДС", 29},  // not 28: 0.29 * 100 is 28.999... in binary
        {"НДС", 100.0, false, "Значение ставки некорректное", "НДС 10%", 1000},
        {"НДС", -1.0, false, "Значение ставки некорректное", "НДС 10%", 1000},
        {"", -1.0, false, "Имя не может быть пустым", "НДС 10%", 1000},
        {"   ", 5.0, false, "Имя не может быть пустым", "НДС 10%", 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed + std::string(" ") + std::to_string(c.percent));
        form->uiLoad->click();  // each case starts from the register's records
        const TaxesEditorData before = form->data();
        dialogs.clear();
        applyEdit(1, QString::fromUtf8(c.typed), c.percent, c.inclusive);
        EXPECT_EQ(dialogs.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(form->data().name(1), QString::fromUtf8(c.stored));
        EXPECT_EQ(form->uiTaxList->item(1)->text(), QString::fromUtf8(c.stored));
        EXPECT_EQ(form->data().tax(1).rate, c.rate);
        EXPECT_EQ(form->data().tax(1).inclusive, c.message ? 1 : (c.inclusive ? 1 : 0));
        EXPECT_EQ(form->data().tax(1).attr, 0xA2);
        for (int other : {0, 2, 3, 4})
            EXPECT_TRUE(sameTax(form->data().tax(other), before.tax(other))) << "tax " << other;
    }
}

// Applying without edits turns inclusive byte 7 into 1 and keeps rate 1250. A 27-character name is
// cut to its first 19 characters; apply() returning no value means the edit was accepted.
TEST_F(TaxesEditor, ApplyStoresAnyInclusiveByteAsOneAndCutsLongNames) {
    form->uiTaxList->setCurrentRow(2);
    form->uiApply->click();
    EXPECT_EQ(form->data().tax(2).inclusive, 1);
    EXPECT_EQ(form->data().tax(2).rate, 1250);

    TaxesEditorData data = form->data();
    ASSERT_FALSE(data.apply(0, QStringLiteral("Налог с продаж региональный"), 5, false).has_value());
    EXPECT_EQ(QByteArray(data.tax(0).name), toAnsi(QStringLiteral("Налог с продаж реги")));
}

// Only record 3 is rebuilt, at offset 3 × 24. Record 2's inclusive byte stays 7, bytes 120–255
// keep 0xEE, and the department block is unchanged.
TEST_F(TaxesEditor, UploadChangesOnlyTheAppliedTaxAndKeepsTheRestOfTheBlock) {
    applyEdit(3, QStringLiteral("Сбор"), 12.5, true);
    form->uiSave->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});
    Bytes expected = taxes;
    putTax(expected, 3, 0xA4, toAnsi(QStringLiteral("Сбор")), 1250, 1);
    expected[2 * 24 + 23] = 7;  // not applied: carried as read
    EXPECT_EQ(settingsBlocks(reg.emu, kTaxBlock), expected);
    EXPECT_EQ(settingsBlocks(reg.emu, kDeptBlock), depts);
}

TEST_F(TaxesEditor, UploadFailuresAreReportedWithTheirCode) {
    expectUploadFailuresReported(reg.emu, dialogs, form->uiSave);
}

// A successful load drops unsaved edits silently. When the read request is refused, the error is
// reported with code -2, and the edited name and rate 2000 (20 × 100) remain.
TEST_F(TaxesEditor, LoadReplacesEditsAndAFailedLoadKeepsThem) {
    applyEdit(0, QStringLiteral("Акциз"), 20, false);
    form->uiLoad->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(form->uiTaxList->item(0)->text(), QStringLiteral("НДС 18%"));
    EXPECT_EQ(form->data().tax(0).rate, 1800);

    applyEdit(0, QStringLiteral("Акциз"), 20, false);
    refuseRequest(reg.emu, kReadCommand, 1);
    form->uiLoad->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка загрузки данных -2")});
    EXPECT_EQ(form->uiTaxList->item(0)->text(), QStringLiteral("Акциз"));
    EXPECT_EQ(form->data().tax(0).rate, 2000);
}

}  // namespace
