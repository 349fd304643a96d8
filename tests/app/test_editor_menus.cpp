// The cashiers, texts and network editors open from the main window only
// after their pre-read succeeded; the macros window opens without one.
// Every editor window: caption, size, its controls, labels that lead to their edits, and
// buttons that Enter in an edit never presses.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <memory>

#include "EditorTestSupport.h"
#include "Fdepts.h"
#include "Flimits.h"
#include "Fmacros.h"
#include "Fmain.h"
#include "Fnetconfig.h"
#include "Ftaxes.h"
#include "Ftext.h"
#include "Fusers.h"
#include "Ucodepage.h"
#include "qvtalvek.h"

using namespace editor_test;

namespace {

// One main-window menu entry: the handler to call, the dialog class that must come up modal, and a
// probe that reads one value the editor shows of the register prepared by `prepare`.
struct MenuCase {
    const char *editor;
    void (TFmMain::*handler)();
    const char *dialogClass;
    // What the opened editor shows of the register prepared by `prepare`.
    std::function<QString(QWidget *)> probe;
};

// Fills the emulated register's settings blocks so that each editor's pre-read finds one known
// value. The users block gets one packed user record, with the rest of its 512 bytes zero. The org
// block gets a digit string at offset 0, and the config block gets four address bytes at offset
// 16.
void prepare(talvek_emu::Emulator &emu) {
    std::vector<uint8_t> users(512, 0);
    _TalvekUser user{};
    user.number = 1;
    const QByteArray name = toAnsi(QStringLiteral("Иванов"));
    // The copy writes exactly the converted bytes and adds no terminator. The bytes after it in
    // user.name stay zero from the value-initialisation of `user{}`.
    std::memcpy(user.name, name.constData(), static_cast<size_t>(name.size()));
    qv_talvek_pack_user(users.data(), &user);
    writeSettingsBlocks(emu, UsersBlock, users);

    std::vector<uint8_t> org(256, 0);
    std::memcpy(org.data(), "770123456789", 12);
    writeSettingsBlocks(emu, OrgBlock, org);
    // Header and footer blocks are written all zero; only the org block carries the value the
    // texts probe checks.
    writeSettingsBlocks(emu, HeaderBlock, std::vector<uint8_t>(256, 0));
    writeSettingsBlocks(emu, FooterBlock, std::vector<uint8_t>(256, 0));

    std::vector<uint8_t> config(256, 0);
    const uint8_t addr[4] = {0xC0, 0xA8, 0x00, 0x73};
    // The network editor shows these bytes in uiAddr, and expectedProbe[2] is the text the test
    // requires for them.
    std::memcpy(config.data() + 16, addr, 4);
    writeSettingsBlocks(emu, ConfigBlock, config);
}

QString lineEdit(QWidget *w, const char *name) {
    auto *edit = w->findChild<QLineEdit *>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<none>");
}

// Order matters: entry i is compared with expectedProbe[i], and the same handlers are reused by
// the failure test.
const MenuCase menuCases[] = {
    {"users", &TFmMain::cmUsersClick, "TFmUsers",
     [](QWidget *w) {
         auto *list = w->findChild<QTreeWidget *>(QStringLiteral("uiUserList"));
         // The list must hold exactly 8 top-level rows, or the probe returns an empty string and
         // the comparison fails. Row 0, column 0 holds the name packed by `prepare`.
         return list && list->topLevelItemCount() == 8 ? list->topLevelItem(0)->text(0) : QString();
     }},
    {"texts", &TFmMain::cmTextsClick, "TFmText", [](QWidget *w) { return lineEdit(w, "uiOrgInn"); }},
    {"network", &TFmMain::cmNetworkClick, "TFmNetConfig",
     [](QWidget *w) { return lineEdit(w, "uiAddr"); }},
};
// Parallel to menuCases: the user name, the org digits and the network address as the editors
// display them.
const QString expectedProbe[] = {QStringLiteral("Иванов"), QStringLiteral("770123456789"),
                                 QStringLiteral("192.168.0.115")};

// Runs a menu handler; a modal window it opens is probed and closed at once.
struct Opened {
    // className stays empty when no modal widget was ever active, which the failure test reads as
    // "did not open".
    QString className;
    QString probe;
};

// The handler blocks inside a modal exec, so the timer is connected and started before the call.
// On a tick that finds an active modal widget, the timer records the widget's class and probe
// value and then closes it, which lets the handler return.
Opened runHandler(TFmMain &main, void (TFmMain::*handler)(), const std::function<QString(QWidget *)> &probe) {
    Opened opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened.className = QString::fromLatin1(w->metaObject()->className());
            if (probe)
                opened.probe = probe(w);
            w->close();
        }
    });
    // Interval 0 fires on each pass of whatever event loop runs inside the handler, including the
    // dialog's own exec loop.
    closer.start(0);
    (main.*handler)();
    // Stopped after the handler returns so that no later event loop in the test closes some other
    // modal window.
    closer.stop();
    return opened;
}

}  // namespace

// Each case gets a fresh register, prepared blocks, scripted dialogs and main window, so one
// editor's session cannot affect the next case.
TEST(EditorMenus, PreReadSuccessOpensFilledEditor) {
    testApp();
    for (size_t i = 0; i < std::size(menuCases); ++i) {
        SCOPED_TRACE(menuCases[i].editor);
        EmulatedRegister reg;
        ASSERT_TRUE(reg.started());
        prepare(reg.emu);
        ScriptedDialogs dialogs;
        TFmMain main;
        const Opened opened = runHandler(main, menuCases[i].handler, menuCases[i].probe);
        EXPECT_EQ(opened.className, QString::fromLatin1(menuCases[i].dialogClass));
        EXPECT_EQ(opened.probe, expectedProbe[i]);
        // An empty call list means no message box was shown on the success path.
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

// Each editor is run against two failures, and each failure must show exactly one message with its
// code and open nothing. In the first, nothing listens on the configured port; in the second, the
// register runs but has no settings area.
TEST(EditorMenus, FailedPreReadShowsCodeAndDoesNotOpen) {
    testApp();
    for (const MenuCase &c : menuCases) {
        SCOPED_TRACE(c.editor);
        {
            // TempConfig points the utility at closedPort(), so the connection attempt itself
            // fails.
            TempConfig config(closedPort());
            ScriptedDialogs dialogs;
            TFmMain main;
            EXPECT_TRUE(runHandler(main, c.handler, nullptr).className.isEmpty());
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка подключения 10061")});
        }
        {
            // The connection succeeds here, so the reported failure is the data load with code -3.
            EmulatedRegister reg(noSettingsArea());
            ASSERT_TRUE(reg.started());
            ScriptedDialogs dialogs;
            TFmMain main;
            EXPECT_TRUE(runHandler(main, c.handler, nullptr).className.isEmpty());
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка загрузки данных -3")});
        }
    }
}

TEST(EditorMenus, MacrosWindowOpensWithoutReadingTheRegister) {
    testApp();
    EmulatedRegister reg;
    ASSERT_TRUE(reg.started());
    ScriptedDialogs dialogs;
    TFmMain main;
    // A connectionsAccepted() of 0 shows the macros window opened without any session to the
    // register.
    EXPECT_EQ(runHandler(main, &TFmMain::N6Click, nullptr).className, QStringLiteral("TFmMacros"));
    EXPECT_EQ(reg.emu.connectionsAccepted(), 0);
    EXPECT_TRUE(dialogs.calls.empty());
}

// Builds each editor directly, not through the menu, and checks its static layout: caption, size,
// the Tahoma font, named controls, label buddies and button defaults.
TEST(EditorForms, CaptionSizeControlsBuddiesAndNoDefaultButtons) {
    testApp();
    ScriptedDialogs dialogs;
    struct Form {
        std::function<QDialog *()> make;
        const char *caption;
        QSize size;
        bool hasClose;  // "Закрыть" closes with an OK result
        QStringList controls;
    };
    // Dept, taxes and limits editors take pre-read buffers; default-constructed buffers suffice
    // because only the layout is inspected.
    const Form forms[] = {
        {[] { return new TFmUsers; }, "Кассиры", {447, 337}, false,
         {"uiUserList", "Splitter1", "uiName", "uiBarcode", "uiPassword", "uiPwdBtn", "uiAutoStart",
          "uiActive", "uiApply", "uiLoad", "uiSave"}},
        {[] { return new TFmDepts(nullptr, DeptsBuffers{}); }, "Отделы", {414, 299}, false,
         {"uiDeptList", "Splitter1", "uiName", "uiTax", "uiTaxValue", "uiDigits", "uiApply", "uiLoad",
          "uiSave"}},
        {[] { return new TFmTaxes(nullptr, TaxesBuffer{}); }, "Налоги", {414, 310}, false,
         {"uiTaxList", "Splitter1", "uiName", "uiValue", "uiInclusive", "uiApply", "uiLoad", "uiSave"}},
        {[] { return new TFmLimits(nullptr, LimitsBuffers{}); }, "Ограничения", {310, 276}, true,
         {"uiMaxDept", "uiDefDept", "uiMaxPrice", "uiMaxDeposit", "uiMaxQuant", "uiAutoIncass",
          "uiEditPrice", "uiLoad", "uiSave"}},
        {[] { return new TFmText; }, "Тексты", {308, 374}, false,
         {"uiOrgInn", "uiOrgName1", "uiOrgName3", "uiHeader1", "uiHeader6", "uiFooter1", "uiFooter6",
          "uiImportBtn", "uiExportBtn"}},
        {[] { return new TFmNetConfig; }, "Настройка сети", {325, 282}, true,
         {"uiAddr", "uiMask", "uiGate", "uiDNS", "uiLoad", "uiSave"}},
        {[] { return new TFmMacros; }, "Макросы", {438, 280}, false, {"uiCmdMemo", "uiBtnSend", "uiLogMemo"}},
    };
    for (const Form &f : forms) {
        SCOPED_TRACE(f.caption);
        // Created without a parent and owned by unique_ptr, so each form is destroyed at the end
        // of its iteration.
        std::unique_ptr<QDialog> form(f.make());
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(f.caption));
        EXPECT_EQ(form->size(), f.size);
        EXPECT_EQ(form->font().family(), QStringLiteral("Tahoma"));
        for (const QString &name : f.controls) {
            EXPECT_NE(form->findChild<QWidget *>(name), nullptr) << name.toStdString();
        }
        // A label ending in a colon must have a buddy, so its mnemonic moves focus to the edit it
        // labels.
        for (QLabel *label : form->findChildren<QLabel *>()) {
            if (label->text().endsWith(QLatin1Char(':'))) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
        // With autoDefault off on every push button, Enter pressed in an edit never triggers a
        // button.
        for (QPushButton *button : form->findChildren<QPushButton *>()) {
            EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        }
        auto *close = form->findChild<QPushButton *>(QStringLiteral("cxButton1"));
        // The presence of cxButton1 must match hasClose, which is true only for the limits and
        // network forms.
        ASSERT_EQ(close != nullptr, f.hasClose);
        if (close) {
            EXPECT_EQ(close->text(), QStringLiteral("Закрыть"));
            // Shown first so that the isVisible check after the click shows the click itself hid
            // the dialog.
            form->show();
            close->click();
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_FALSE(form->isVisible());
        }
    }
    // No editor may raise a message box just by being constructed.
    EXPECT_TRUE(dialogs.calls.empty());
}
