// The departments editor, and the pre-reads and menu handlers of the
// departments, taxes and limits editors, against the emulator.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "Fdepts.h"
#include "Flimits.h"
#include "Fmain.h"
#include "Ftaxes.h"
#include "SettingsTestSupport.h"
#include "Ucodepage.h"

using namespace settings_test;

namespace {

// ---- pre-read and menu handlers of the three editors ----

struct EditorKind {
    // Used in SCOPED_TRACE to tell the editors apart.
    const char *name;
    std::function<bool()> preRead;        // true when the editor may open
    // A TFmMain menu handler, called through .* on a fresh main window.
    void (TFmMain::*handler)();
    const char *formName;
    // LastReadFails refuses read number settingsReads, so each editor's last block read is the one
    // that fails: 2 for departments and limits, 1 for taxes.
    int settingsReads;                    // block reads after the session's own
};

const EditorKind kEditors[] = {
    {"depts", [] { return TFmDepts::preRead(nullptr).has_value(); }, &TFmMain::cmDeptsClick,
     "TFmDepts", 2},
    {"taxes", [] { return TFmTaxes::preRead(nullptr).has_value(); }, &TFmMain::cmTaxesClick,
     "TFmTaxes", 1},
    {"limits", [] { return TFmLimits::preRead(nullptr).has_value(); }, &TFmMain::cmLimitsClick,
     "TFmLimits", 2},
};

// Each value sets up the emulated register differently in inSituation before the action runs.
enum class Situation { Reachable, Refused, NoSettingsArea, FirstReadFails, LastReadFails };

struct PreReadCase {
    Situation situation;
    const char *message;  // nullptr: none, the editor opens
};

// A refused connection reports code 10061, a missing settings area -3, and a failing read -2
// whether it is the first or the last.
const PreReadCase kPreReadCases[] = {
    {Situation::Reachable, nullptr},
    {Situation::Refused, "Ошибка подключения 10061"},
    {Situation::NoSettingsArea, "Ошибка загрузки данных -3"},
    {Situation::FirstReadFails, "Ошибка загрузки данных -2"},
    {Situation::LastReadFails, "Ошибка загрузки данных -2"},
};

// Only NoSettingsArea departs from the default layout, by giving the settings area no blocks.
talvek_emu::Layout layoutFor(Situation s) {
    talvek_emu::Layout layout;
    if (s == Situation::NoSettingsArea)
        layout.settingsCount = 0;
    return layout;
}

// Runs `action` once the register is set up for the situation.
void inSituation(Situation s, const EditorKind &editor, const std::function<void()> &action) {
    // A new emulated register per call, so no refusal or layout carries over to the next case.
    EmulatedRegister reg(layoutFor(s));
    ASSERT_TRUE(reg.started());
    reg.emu.loadSample();
    if (s == Situation::FirstReadFails)
        refuseRequest(reg.emu, kReadCommand, 1);
    if (s == Situation::LastReadFails)
        refuseRequest(reg.emu, kReadCommand, editor.settingsReads);
    // The config that points at a closed port lives until the action returns, so only Refused
    // connects nowhere.
    std::unique_ptr<TempConfig> refused;
    if (s == Situation::Refused)
        refused = std::make_unique<TempConfig>(closedPort());
    action();
}

// For every editor and every situation, preRead must yield buffers exactly when no message is
// expected, and show just that one message otherwise.
TEST(SettingsPreRead, OpensOnlyWhenTheConnectionAndEveryReadSucceed) {
    for (const EditorKind &editor : kEditors) {
        for (const PreReadCase &c : kPreReadCases) {
            SCOPED_TRACE(std::string(editor.name) + " case " + std::to_string(int(c.situation)));
            // A new ScriptedDialogs each round keeps every case's messages apart.
            ScriptedDialogs dialogs;
            bool opened = false;
            inSituation(c.situation, editor, [&] { opened = editor.preRead(); });
            EXPECT_EQ(opened, c.message == nullptr);
            EXPECT_EQ(dialogs.messages(), c.message ? QStringList{QString::fromUtf8(c.message)}
                                                    : QStringList{});
        }
    }
}

// Closes the first modal window that shows up and remembers its name.
class ModalCloser {
public:
    // Every 5 ms the timer checks for an active modal widget, records its objectName and closes
    // it. Because it fires while a modal loop runs, a handler that opens its editor modally
    // returns instead of blocking the test.
    ModalCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                opened << w->objectName();
                w->close();
            }
        });
        m_timer.start(5);
    }
    // The object names of the windows closed, in the order they were seen.
    QStringList opened;

private:
    QTimer m_timer;
};

// When the register is reachable, the handler opens only its editor's form and shows nothing. When
// the connection is refused, no form opens and only the 10061 message appears.
TEST(SettingsMenu, HandlersOpenTheEditorOnlyAfterASuccessfulPreRead) {
    for (const EditorKind &editor : kEditors) {
        for (Situation s : {Situation::Reachable, Situation::Refused}) {
            SCOPED_TRACE(editor.name);
            ScriptedDialogs dialogs;
            inSituation(s, editor, [&] {
                // The main window is built inside the action, so the situation's register and
                // config are already in place.
                TFmMain mainWindow;
                ModalCloser closer;
                (mainWindow.*editor.handler)();
                const bool reachable = s == Situation::Reachable;
                EXPECT_EQ(closer.opened,
                          reachable ? QStringList{QString::fromLatin1(editor.formName)} : QStringList{});
                EXPECT_EQ(dialogs.messages(),
                          reachable ? QStringList{} : QStringList{QStringLiteral("Ошибка подключения 10061")});
            });
        }
    }
}

// ---- the departments editor ----

class DeptsEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale fixes the rate label's decimal point; TearDown restores the system locale
        // for later tests.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(reg.started());
        // 256 bytes hold the 16 sixteen-byte department records; record i starts at byte 16 × i.
        depts.assign(256, 0);
        putDept(depts, 0, 0x11, toAnsi(QStringLiteral("Молоко")), 1, 5);
        putDept(depts, 1, 0x22, toAnsi(QStringLiteral("Хлеб")), 0, 3);
        putDept(depts, 2, 0x33, "ABCDEFGHIJKL", 3, 8);
        // Junk after the name's zero byte; a tax and a capacity the editor does not offer.
        putDept(depts, 3, 0x44, toAnsi(QStringLiteral("Сыр")) + QByteArray("\0junk", 5), 7, 0);
        putDept(depts, 4, 0x55, QByteArray(), 2, 4);
        // Records 5 to 15 are named "Отдел 6" to "Отдел 16", with tax i % 5 + 1 and 6 digits. For
        // example, record 5 gets attribute 0x85 and tax 1.
        for (int i = 5; i < 16; ++i)
            putDept(depts, i, uint8_t(0x80 + i), toAnsi(QStringLiteral("Отдел %1").arg(i + 1)),
                    uint8_t(i % 5 + 1), 6);
        // 0xEE fills the tax bytes that no record sets, so an upload that changed the tax block
        // would show.
        taxes.assign(256, 0xEE);
        // Rates are in hundredths of a percent: 1800 is 18.00%.
        putTax(taxes, 0, 0xA1, toAnsi(QStringLiteral("НДС 18%")), 1800, 0);
        putTax(taxes, 1, 0xA2, toAnsi(QStringLiteral("НДС 10%")), 1000, 1);
        putTax(taxes, 2, 0xA3, toAnsi(QStringLiteral("Налог 12,5")), 1250, 0);
        putTax(taxes, 3, 0xA4, QByteArray(), 0, 0);
        putTax(taxes, 4, 0xA5, toAnsi(QStringLiteral("Без налога")), 0, 0);
        writeSettingsBlocks(reg.emu, kDeptBlock, depts);
        writeSettingsBlocks(reg.emu, kTaxBlock, taxes);

        // The editor is built from the buffers preRead returns, as the menu handler does. Clearing
        // the requests afterwards leaves upload tests counting only their own.
        auto buffers = TFmDepts::preRead(nullptr);
        ASSERT_TRUE(buffers.has_value());
        form = std::make_unique<TFmDepts>(nullptr, *buffers);
        reg.emu.clearRequests();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void choose(int row) { form->uiDeptList->setCurrentRow(row); }
    // The row is chosen first, which loads its record into the fields, and then each field is
    // overwritten before Apply.
    void applyEdit(int row, const QString &name, int taxIndex, int digits) {
        choose(row);
        form->uiName->setText(name);
        form->uiTax->setCurrentIndex(taxIndex);
        form->uiDigits->setValue(digits);
        form->uiApply->click();
    }
    // Department record i as the register held it, with its name cut at the first zero.
    Bytes asUploaded(Bytes block) const {
        // Record 3 starts at byte 48 and its name at byte 49. "Сыр" fills bytes 49–51, so bytes
        // 52–61, the zero and "junk", come back as zeros.
        std::fill(block.begin() + 16 * 3 + 1 + 3, block.begin() + 16 * 3 + 14, 0);
        return block;
    }

    EmulatedRegister reg;
    ScriptedDialogs dialogs;
    Bytes depts, taxes;
    std::unique_ptr<TFmDepts> form;
};

// After opening, no department or tax is chosen, yet the digits box shows 3, the name box allows
// 12 characters, and the rate label reads "00.00%".
TEST_F(DeptsEditor, ListsAllSixteenDepartmentsAndFiveTaxesWithNothingChosen) {
    ASSERT_EQ(form->uiDeptList->count(), 16);
    EXPECT_EQ(form->uiDeptList->item(0)->text(), QStringLiteral("Молоко"));
    EXPECT_EQ(form->uiDeptList->item(3)->text(), QStringLiteral("Сыр"));
    EXPECT_EQ(form->uiDeptList->item(4)->text(), QString());
    EXPECT_EQ(form->uiDeptList->item(15)->text(), QStringLiteral("Отдел 16"));
    EXPECT_EQ(form->uiDeptList->currentRow(), -1);
    ASSERT_EQ(form->uiTax->count(), 5);
    EXPECT_EQ(form->uiTax->itemText(2), QStringLiteral("Налог 12,5"));
    EXPECT_EQ(form->uiTax->currentIndex(), -1);
    EXPECT_EQ(form->uiTaxValue->text(), QStringLiteral("00.00%"));
    EXPECT_EQ(form->uiName->maxLength(), 12);
    EXPECT_EQ(form->uiDigits->value(), 3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Отделы"));
}

// Tax byte n selects combo index n − 1 (tax 1 gives index 0, 18%). With no valid tax the index is
// −1 and the rate label keeps the previous choice's text. That is why rows 1 and 3 still show the
// 12.50% from row 2.
TEST_F(DeptsEditor, ChoosingADepartmentShowsItsRecord) {
    struct Case {
        int row;
        const char *name;
        int taxIndex;
        int digits;
        const char *rateLabel;  // after this choice (the previous one stays without a tax)
    } cases[] = {
        {0, "Молоко", 0, 5, "18.00%"},
        {2, "ABCDEFGHIJKL", 2, 8, "12.50%"},
        {1, "Хлеб", -1, 3, "12.50%"},
        {3, "Сыр", -1, 3, "12.50%"},  // tax 7 and capacity 0: none chosen, the lowest capacity
        {4, "", 1, 4, "10.00%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        choose(c.row);
        EXPECT_EQ(form->uiName->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(form->uiTax->currentIndex(), c.taxIndex);
        EXPECT_EQ(form->uiDigits->value(), c.digits);
        EXPECT_EQ(form->uiTaxValue->text(), QString::fromUtf8(c.rateLabel));
    }
}

// The label follows QLocale's default: 1250 gives "12.50%" under C and "12,50%" under Russian.
TEST_F(DeptsEditor, RateLabelUsesTheLocaleDecimalSeparator) {
    EXPECT_EQ(taxRateText(1250), QStringLiteral("12.50%"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(taxRateText(1250), QStringLiteral("12,50%"));
    EXPECT_EQ(taxRateText(0), QStringLiteral("0,00%"));
}

// Names are trimmed before storing. A tax index i is stored as byte i + 1 and −1 as 0. A name that
// is blank after trimming is refused with a message and leaves the whole record, digits and tax
// included, as it was. The attribute byte is never changed, and the 15 other records stay byte for
// byte the same.
TEST_F(DeptsEditor, ApplyStoresTheEditOrRefusesABlankName) {
    struct Case {
        int row;
        const char *typed;
        int taxIndex;
        int digits;
        const char *message;  // nullptr: accepted
        const char *stored;   // name the record and the list item then hold
        uint8_t tax;
    } cases[] = {
        {0, "  Кефир  ", 1, 6, nullptr, "Кефир", 2},
        {1, "Батон", -1, 4, nullptr, "Батон", 0},
        {3, "Сыр тв", -1, 8, nullptr, "Сыр тв", 0},
        {2, "   ", 4, 7, "Имя не может быть пустым", "ABCDEFGHIJKL", 3},
        {5, "", 0, 5, "Имя не может быть пустым", "Отдел 6", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A copy taken before the edit, to compare the edited record and every other record
        // against.
        const DeptsEditorData before = form->data();
        dialogs.clear();
        applyEdit(c.row, QString::fromUtf8(c.typed), c.taxIndex, c.digits);
        const _TalvekDept &d = form->data().dept(c.row);
        EXPECT_EQ(dialogs.messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        EXPECT_EQ(form->data().deptName(c.row), QString::fromUtf8(c.stored));
        EXPECT_EQ(form->uiDeptList->item(c.row)->text(), QString::fromUtf8(c.stored));
        EXPECT_EQ(d.tax, c.tax);
        EXPECT_EQ(d.digits, c.message ? before.dept(c.row).digits : c.digits);
        EXPECT_EQ(d.attr, before.dept(c.row).attr);
        for (int other = 0; other < 16; ++other) {
            if (other != c.row) {
                EXPECT_EQ(std::memcmp(&form->data().dept(other), &before.dept(other), sizeof(_TalvekDept)), 0)
                    << "department " << other;
            }
        }
    }
}

// Applied to a copy of the data, a success returns no error. "Молочные продукты" is cut to its
// first 12 bytes, "Молочные про", and byte 12 holds the terminating zero.
TEST_F(DeptsEditor, ApplyCutsALongNameToTwelveBytes) {
    DeptsEditorData data = form->data();
    ASSERT_FALSE(data.apply(0, QStringLiteral("Молочные продукты"), 5, 0).has_value());
    EXPECT_EQ(QByteArray(data.dept(0).name), toAnsi(QStringLiteral("Молочные про")));
    EXPECT_EQ(data.dept(0).name[12], '\0');
}

// The department block returns exactly as read except for record 3's bytes after its zero. The tax
// block still holds every 0xEE.
TEST_F(DeptsEditor, UploadWithoutEditsWritesTheRecordsBackAsRead) {
    form->uiSave->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});
    EXPECT_EQ(settingsBlocks(reg.emu, kDeptBlock), asUploaded(depts));
    EXPECT_EQ(settingsBlocks(reg.emu, kTaxBlock), taxes);
}

// Tax index 4 is stored as tax 5, and the attribute 0x86 stays. Only one write request is sent,
// aimed at the department block.
TEST_F(DeptsEditor, UploadChangesOnlyTheAppliedDepartment) {
    applyEdit(6, QStringLiteral("Рыба"), 4, 7);
    form->uiSave->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});
    Bytes expected = asUploaded(depts);
    putDept(expected, 6, uint8_t(0x86), toAnsi(QStringLiteral("Рыба")), 5, 7);
    EXPECT_EQ(settingsBlocks(reg.emu, kDeptBlock), expected);
    int writes = 0;
    for (const talvek_emu::Request &r : reg.emu.requests())
        if (r.command == kWriteCommand) {
            ++writes;
            EXPECT_EQ(r.params.at(0), reg.emu.layout().settingsStart + kDeptBlock);
        }
    EXPECT_EQ(writes, 1);  // the taxes are never written here
}

TEST_F(DeptsEditor, UploadFailuresAreReportedWithTheirCode) {
    applyEdit(0, QStringLiteral("Кефир"), 0, 5);
    expectUploadFailuresReported(reg.emu, dialogs, form->uiSave);
}

// Load replaces every record with the register's, including the applied "Кефир", but leaves the
// name field as typed. When the settings area is removed by emptying region entry 0, load fails
// with −3 and the applied "Масло" stays.
TEST_F(DeptsEditor, LoadReplacesEditsAndAFailedLoadKeepsThem) {
    applyEdit(0, QStringLiteral("Кефир"), 0, 5);
    putDept(depts, 1, 0x22, toAnsi(QStringLiteral("Сметана")), 2, 4);
    writeSettingsBlocks(reg.emu, kDeptBlock, depts);
    form->uiLoad->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(form->uiDeptList->item(0)->text(), QStringLiteral("Молоко"));
    EXPECT_EQ(form->uiDeptList->item(1)->text(), QStringLiteral("Сметана"));
    EXPECT_EQ(form->data().dept(1).tax, 2);
    EXPECT_EQ(form->uiName->text(), QStringLiteral("Кефир"));  // kept until another choice

    applyEdit(2, QStringLiteral("Масло"), 0, 5);
    reg.emu.setRegionEntry(0, 0, 0, 0);  // the settings area disappears
    form->uiLoad->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка загрузки данных -3")});
    EXPECT_EQ(form->data().deptName(2), QStringLiteral("Масло"));
    EXPECT_EQ(form->uiDeptList->item(2)->text(), QStringLiteral("Масло"));
}

}  // namespace
