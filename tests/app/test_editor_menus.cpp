// The cashiers, texts and network editors open from the main window only
// after their pre-read succeeded; the macros window opens without one.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>

#include "EditorTestSupport.h"
#include "Fmain.h"
#include "Ucodepage.h"
#include "qvtalvek.h"

using namespace editor_test;

namespace {

struct MenuCase {
    const char *editor;
    void (TFmMain::*handler)();
    const char *dialogClass;
    // What the opened editor shows of the register prepared by `prepare`.
    std::function<QString(QWidget *)> probe;
};

void prepare(talvek_emu::Emulator &emu) {
    std::vector<uint8_t> users(512, 0);
    _TalvekUser user{};
    user.number = 1;
    const QByteArray name = toAnsi(QStringLiteral("Иванов"));
    std::memcpy(user.name, name.constData(), static_cast<size_t>(name.size()));
    qv_talvek_pack_user(users.data(), &user);
    writeSettingsBlocks(emu, UsersBlock, users);

    std::vector<uint8_t> org(256, 0);
    std::memcpy(org.data(), "770123456789", 12);
    writeSettingsBlocks(emu, OrgBlock, org);
    writeSettingsBlocks(emu, HeaderBlock, std::vector<uint8_t>(256, 0));
    writeSettingsBlocks(emu, FooterBlock, std::vector<uint8_t>(256, 0));

    std::vector<uint8_t> config(256, 0);
    const uint8_t addr[4] = {0xC0, 0xA8, 0x00, 0x73};
    std::memcpy(config.data() + 16, addr, 4);
    writeSettingsBlocks(emu, ConfigBlock, config);
}

QString lineEdit(QWidget *w, const char *name) {
    auto *edit = w->findChild<QLineEdit *>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<none>");
}

const MenuCase menuCases[] = {
    {"users", &TFmMain::cmUsersClick, "TFmUsers",
     [](QWidget *w) {
         auto *list = w->findChild<QTreeWidget *>(QStringLiteral("uiUserList"));
         return list && list->topLevelItemCount() == 8 ? list->topLevelItem(0)->text(0) : QString();
     }},
    {"texts", &TFmMain::cmTextsClick, "TFmText", [](QWidget *w) { return lineEdit(w, "uiOrgInn"); }},
    {"network", &TFmMain::cmNetworkClick, "TFmNetConfig",
     [](QWidget *w) { return lineEdit(w, "uiAddr"); }},
};
const QString expectedProbe[] = {QStringLiteral("Иванов"), QStringLiteral("770123456789"),
                                 QStringLiteral("192.168.0.115")};

// Runs a menu handler; a modal window it opens is probed and closed at once.
struct Opened {
    QString className;
    QString probe;
};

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
    closer.start(0);
    (main.*handler)();
    closer.stop();
    return opened;
}

}  // namespace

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
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

TEST(EditorMenus, FailedPreReadShowsCodeAndDoesNotOpen) {
    testApp();
    for (const MenuCase &c : menuCases) {
        SCOPED_TRACE(c.editor);
        {
            TempConfig config(closedPort());
            ScriptedDialogs dialogs;
            TFmMain main;
            EXPECT_TRUE(runHandler(main, c.handler, nullptr).className.isEmpty());
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка подключения 10061")});
        }
        {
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
    EXPECT_EQ(runHandler(main, &TFmMain::N6Click, nullptr).className, QStringLiteral("TFmMacros"));
    EXPECT_EQ(reg.emu.connectionsAccepted(), 0);
    EXPECT_TRUE(dialogs.calls.empty());
}
