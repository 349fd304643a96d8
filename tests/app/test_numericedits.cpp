// The settings editors' numeric edits and lists, driven by keys and the
// mouse: rates and amounts keep what the calculator or the operator gave
// and are cut only when stored, an emptied edit is refused, nothing steps
// them by 1, and the department and tax lists choose nothing by themselves.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "Fdepts.h"
#include "Flimits.h"
#include "Ftaxes.h"
#include "SettingsTestSupport.h"
#include "Ucalcedit.h"
#include "Ucodepage.h"
#include "Ulimitsdata.h"
#include "qvtalvek.h"

using namespace settings_test;

namespace {

// Two taxes, slot 0 at 1800 and slot 1 at 1000. The rate tests edit slot 1, so a refused entry
// leaves 1000.
TaxesBuffer taxesBuffer() {
    Bytes taxes(256, 0);
    putTax(taxes, 0, 0xA1, toAnsi(QStringLiteral("НДС 18%")), 1800, 0);
    putTax(taxes, 1, 0xA2, toAnsi(QStringLiteral("НДС 10%")), 1000, 1);
    TaxesBuffer buffer{};
    std::copy(taxes.begin(), taxes.end(), buffer.begin());
    return buffer;
}

// Two departments and one tax, enough for the department editor's list.
DeptsBuffers deptsBuffers() {
    Bytes depts(256, 0), taxes(256, 0);
    putDept(depts, 0, 0x11, toAnsi(QStringLiteral("Молоко")), 1, 5);
    putDept(depts, 1, 0x22, toAnsi(QStringLiteral("Хлеб")), 2, 3);
    putTax(taxes, 0, 0xA1, toAnsi(QStringLiteral("НДС 18%")), 1800, 0);
    DeptsBuffers buffers;
    std::copy(depts.begin(), depts.end(), buffers.depts.begin());
    std::copy(taxes.begin(), taxes.end(), buffers.taxes.begin());
    return buffers;
}

// Packs the limits into the buffer format the limits form is built from.
LimitsBuffers limitsBuffers() {
    _TalvekLimits limits{};
    limits.maxDept = 16;
    limits.defDept = 1;
    limits.maxPrice = 15005000;
    limits.maxDeposit = 10000;
    limits.maxQuant = 10000;
    LimitsBuffers buffers;
    qv_talvek_pack_limits(buffers.limits.data(), &limits);
    return buffers;
}

// Waits for activation because key and mouse clicks go to the focused widget; without it the
// typing would reach nothing.
void showActive(QWidget *window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Clicks the centre of the item's rectangle, selecting the item as the operator would.
void clickItem(QListWidget *list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Works a value out in the edit's calculator drop-down (F4) and takes it ("=").
void calculate(TCalcEdit *edit, const QString &keys) {
    // The calculator opens with F4, and its buttons are found by the object name "uiCalcKey"
    // followed by the character.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F4);
    ASSERT_NE(edit->calculator(), nullptr);
    // "C" first clears whatever the calculator held, and "=" takes the result into the edit.
    for (const QChar k : QStringLiteral("C") + keys + u'=') {
        auto *button = edit->calculator()->findChild<QPushButton *>(QStringLiteral("uiCalcKey") + k);
        ASSERT_NE(button, nullptr) << QString(k).toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void retype(TCalcEdit *edit, const QString &text) {
    // Select-all followed by Backspace empties the edit through the keyboard before the new text
    // is typed.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

class NumericEdits : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        // The C locale makes '.' the decimal sign, matching the typed and calculated texts.
        QLocale::setDefault(QLocale::c());
    }
    // Restores the default so later tests see the system locale again.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    ScriptedDialogs dialogs;
};

// ---- taxes: the rate ----

struct RateCase {
    const char *what;
    std::function<void(TCalcEdit *)> enter;
    const char *message;  // nullptr: accepted
    uint16_t rate;
};

void PrintTo(const RateCase &c, std::ostream *os) { *os << c.what; }

class TaxRate : public NumericEdits, public ::testing::WithParamInterface<RateCase> {};

TEST_P(TaxRate, IsCutWhenStored) {
    const RateCase c = GetParam();
    TFmTaxes form(nullptr, taxesBuffer());
    showActive(&form);
    clickItem(form.uiTaxList, 1);
    c.enter(form.uiValue);
    QTest::mouseClick(form.uiApply, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    EXPECT_EQ(form.data().tax(1).rate, c.rate);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TaxRate,
    ::testing::Values(
        RateCase{"calculator 12.345", [](TCalcEdit *e) { calculate(e, "12.345"); }, nullptr, 1234},
        RateCase{"calculator 99.999", [](TCalcEdit *e) { calculate(e, "99.999"); }, nullptr, 9999},
        RateCase{"calculator 100", [](TCalcEdit *e) { calculate(e, "99.9999+0.0001"); },
                 "Значение ставки некорректное", 1000},
        RateCase{"typed 12.3456",
                 [](TCalcEdit *e) {
                     retype(e, "12.3456");
                     // The edit shows all four decimals as typed, with a percent sign, so cutting
                     // happens only when storing.
                     EXPECT_EQ(e->text(), QStringLiteral("12.3456%"));
                 },
                 nullptr, 1234},
        RateCase{"emptied", [](TCalcEdit *e) { retype(e, ""); }, "Значение ставки некорректное", 1000}));

// ---- limits: the amounts ----

struct AmountCase {
    const char *what;
    std::function<void(TFmLimits &)> enter;
    const char *message;  // nullptr: passes the check
    uint64_t maxPrice;    // what would be stored
};

void PrintTo(const AmountCase &c, std::ostream *os) { *os << c.what; }

class LimitAmount : public NumericEdits, public ::testing::WithParamInterface<AmountCase> {};

// Amounts are stored in ten-thousandths and cut: 2/3 gives 6666 and 0.00019 gives 1.
TEST_P(LimitAmount, IsCutWhenStoredAndEmptyIsRefused) {
    const AmountCase c = GetParam();
    TFmLimits form(nullptr, limitsBuffers());
    showActive(&form);
    c.enter(form);
    if (c.message) {
        // No register is running here, so the message must come from the field check before any
        // connection.
        QTest::mouseClick(form.uiSave, Qt::LeftButton);  // before any connection
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
        return;
    }
    const LimitsValues v = form.values();
    // The values of an accepted entry must pass validate before toLimits gives what would be
    // stored.
    EXPECT_FALSE(Ulimits::validate(v).has_value());
    EXPECT_EQ(Ulimits::toLimits(v).maxPrice, c.maxPrice);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LimitAmount,
    ::testing::Values(
        AmountCase{"calculator 2/3", [](TFmLimits &f) { calculate(f.uiMaxPrice, "2/3"); }, nullptr, 6666},
        AmountCase{"typed 0.00019", [](TFmLimits &f) { retype(f.uiMaxPrice, "0.00019"); }, nullptr, 1},
        AmountCase{"price emptied", [](TFmLimits &f) { retype(f.uiMaxPrice, ""); },
                   "Некорректное значением Макс.цены", 0},
        AmountCase{"quantity emptied",
                   [](TFmLimits &f) {
                       retype(f.uiMaxQuant, "");
                       f.uiMaxPrice->setFocus();  // the emptied edit loses the focus first
                   },
                   "Некорректное значением Макс.количества", 0}));

// ---- no stepping ----

TEST_F(NumericEdits, WheelAndArrowKeysDoNotStep) {
    // Each edit is set to 5. The arrow and page keys and one wheel notch each way must then leave
    // both the value and the text unchanged.
    TFmTaxes taxes(nullptr, taxesBuffer());
    TFmLimits limits(nullptr, limitsBuffers());
    for (TCalcEdit *edit : {taxes.uiValue, limits.uiMaxPrice, limits.uiMaxQuant}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        showActive(edit->window());
        edit->setFocus();
        edit->setValue(5);
        const QString shown = edit->text();
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
            QTest::keyClick(edit, key);
            EXPECT_DOUBLE_EQ(edit->value(), 5) << key;
        }
        for (int delta : {120, -120}) {
            const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
            // A delta of 120 is one wheel notch, and the event is sent straight to the edit.
            QWheelEvent wheel(at, edit->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(edit, &wheel);
            EXPECT_DOUBLE_EQ(edit->value(), 5) << delta;
        }
        EXPECT_EQ(edit->text(), shown);
    }
}

// ---- lists: nothing chosen until the operator picks ----

struct ListCase {
    // create returns a QDialog, so the other members cast back to the concrete editor to reach its
    // widgets and stored data.
    const char *what;
    std::function<QDialog *()> create;
    std::function<QListWidget *(QDialog *)> list;
    std::function<QLineEdit *(QDialog *)> name;
    std::function<QPushButton *(QDialog *)> apply;
    std::function<QString(QDialog *, int)> stored;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.what; }

class EditorList : public NumericEdits, public ::testing::WithParamInterface<ListCase> {};

TEST_P(EditorList, NothingIsChosenUntilPickedAndNamesTrimCodesUpTo32) {
    const ListCase c = GetParam();
    std::unique_ptr<QDialog> dlg(c.create());
    showActive(dlg.get());
    QListWidget *list = c.list(dlg.get());
    // On showing, the list has focus but no selection, and the name edit is empty.
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(c.name(dlg.get())->text(), QString());
    const QString first = c.stored(dlg.get(), 0);
    // Apply with nothing selected must change no stored name and show no message.
    c.name(dlg.get())->setText(QStringLiteral("Другое"));
    QTest::mouseClick(c.apply(dlg.get()), Qt::LeftButton);
    EXPECT_EQ(c.stored(dlg.get(), 0), first);  // nothing highlighted, nothing changed
    EXPECT_TRUE(dialogs.messages().isEmpty());

    struct Typed {
        QString text;
        QString stored;  // empty: refused
    } typed[] = {
        {QStringLiteral("\x01Сыр\x1F"), QStringLiteral("Сыр")},
        {QStringLiteral("\x01\x02 "), QString()},
        {QString(QChar(0xA0)) + QStringLiteral("Сок"), QString(QChar(0xA0)) + QStringLiteral("Сок")},
    };
    // Names are trimmed of characters with codes up to 32 at both ends, so "\x01Сыр\x1F" stores
    // "Сыр". A name made only of such codes is refused as empty and the old name is kept, while a
    // leading U+00A0 is kept.
    for (const Typed &t : typed) {
        dialogs.clear();
        // Item 1 is selected before each entry so that apply targets the second record.
        clickItem(list, 1);
        const QString before = c.stored(dlg.get(), 1);
        c.name(dlg.get())->setText(t.text);
        QTest::mouseClick(c.apply(dlg.get()), Qt::LeftButton);
        if (t.stored.isEmpty()) {
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Имя не может быть пустым")});
            EXPECT_EQ(c.stored(dlg.get(), 1), before);
        } else {
            EXPECT_TRUE(dialogs.messages().isEmpty());
            EXPECT_EQ(c.stored(dlg.get(), 1), t.stored);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, EditorList,
    ::testing::Values(
        ListCase{"departments", [] { return new TFmDepts(nullptr, deptsBuffers()); },
                 [](QDialog *d) { return static_cast<TFmDepts *>(d)->uiDeptList; },
                 [](QDialog *d) { return static_cast<TFmDepts *>(d)->uiName; },
                 [](QDialog *d) { return static_cast<TFmDepts *>(d)->uiApply; },
                 [](QDialog *d, int i) { return static_cast<TFmDepts *>(d)->data().deptName(i); }},
        ListCase{"taxes", [] { return new TFmTaxes(nullptr, taxesBuffer()); },
                 [](QDialog *d) { return static_cast<TFmTaxes *>(d)->uiTaxList; },
                 [](QDialog *d) { return static_cast<TFmTaxes *>(d)->uiName; },
                 [](QDialog *d) { return static_cast<TFmTaxes *>(d)->uiApply; },
                 [](QDialog *d, int i) { return static_cast<TFmTaxes *>(d)->data().name(i); }}));

}  // namespace
