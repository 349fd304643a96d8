// The key macro language, its player, and the macros window playing on
// the emulated register.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "EditorTestSupport.h"
#include "Fmacros.h"
#include "Umacro.h"

using namespace editor_test;

// Each case pairs a memo line with the parse kind and key codes expected. Together they show that
// bracketed key names are matched case-sensitively. A line holding a known bracketed key sends
// only the first such key and drops the characters around it. Any other line presses only its
// digits and dots.
TEST(MacroParser, LinesAndTheKeysTheyPress) {
    struct Case {
        QString line;
        QVector<int> keys;
        MacroLine::Kind kind;
    };
    // "12.50 руб" gives the codes of '1', '2', '.', '5', '0', so the letters and the space are
    // dropped. An unknown name in brackets, or a reversed "]...[" pair, makes the whole line
    // Nothing, while a lone "[" or "]" is simply skipped.
    const Case cases[] = {
        {QStringLiteral("[ВВОД]"), {0x108}, MacroLine::Keys},
        {QStringLiteral("12[ВВОД]34"), {0x108}, MacroLine::Keys},
        {QStringLiteral("[ВВОД][ОПЛАТА]"), {0x108}, MacroLine::Keys},
        {QStringLiteral("[ввод]"), {}, MacroLine::Nothing},
        {QStringLiteral("12.50 руб"), {0x31, 0x32, 0x2E, 0x35, 0x30}, MacroLine::Keys},
        {QStringLiteral("]ВВОД["), {}, MacroLine::Nothing},
        {QStringLiteral("[12"), {0x31, 0x32}, MacroLine::Keys},
        {QStringLiteral("9]"), {0x39}, MacroLine::Keys},
        {QStringLiteral("[НЕТ ТАКОЙ]5"), {}, MacroLine::Nothing},
        {QStringLiteral(""), {}, MacroLine::Nothing},
        {QStringLiteral("[ПАУЗА]500"), {}, MacroLine::Pause},
    };
    for (const Case &c : cases) {
        const MacroLine parsed = parseMacroLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(parsed.keys, c.keys) << c.line.toStdString();
    }
    // The pause text is everything after the tag, spaces included, and any text before the tag is
    // ignored; the number itself is checked later by parsePauseMs.
    EXPECT_EQ(parseMacroLine(QStringLiteral("x[ПАУЗА] 75 ")).pauseText, QStringLiteral(" 75 "));
}

// Both the order of macroKeyNames() and each name's code are checked, so a new key must go into
// this table at the same position.
TEST(MacroParser, KeyTable) {
    const std::pair<const char *, int> table[] = {
        {"ВВОД", 0x108},  {"ОПЛАТА", 0x10C},  {"ВВЕРХ", 0x109}, {"ВНИЗ", 0x10A},
        {"ТОВАР", 0x102}, {"РЕЖИМ", 0x104},   {"СТОРНО", 0x105}, {"ПРОЦЕНТ", 0x103},
        {"КОЛИЧ", 0x107}, {"<--", 0x10B},     {"СБРОС", 0x106}, {"ESC", 0x101},
    };
    ASSERT_EQ(macroKeyNames().size(), static_cast<qsizetype>(std::size(table)));
    for (size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(macroKeyNames()[static_cast<qsizetype>(i)].name, QString::fromUtf8(table[i].first));
        EXPECT_EQ(parseMacroLine(QStringLiteral("[%1]").arg(QString::fromUtf8(table[i].first))).keys,
                  QVector<int>{table[i].second});
    }
}

// Accepted pauses are whole numbers from 0 to 60000, with optional surrounding spaces and a
// leading '+'. A '-' sign, a fraction, trailing letters, a value past 60000 or a number too large
// for an int all give nullopt.
TEST(MacroParser, PauseValues) {
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"500", 500}, {" 500 ", 500}, {"0", 0}, {"+7", 7}, {"60000", 60000},
        {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt}, {"5x", std::nullopt},
        {"1.5", std::nullopt}, {"-1", std::nullopt}, {"60001", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parsePauseMs(QString::fromUtf8(c.first)), c.second) << '"' << c.first << '"';
}

TEST(MacroParser, MemoLines) {
    // A trailing newline adds no empty last entry, but an empty line in the middle is kept as its
    // own entry.
    EXPECT_EQ(macroLines(QString()), QStringList());
    EXPECT_EQ(macroLines(QStringLiteral("a\nb\n")), (QStringList{"a", "b"}));
    EXPECT_EQ(macroLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
}

// The hooks stand in for the register: sendKey records each code and returns -2 on the call whose
// index is refuseAt, and wait records each delay.
TEST(MacroPlayer, StopsAtRefusedKeyOrBadPause) {
    struct Case {
        const char *what;
        QStringList lines;
        int refuseAt;  // index of the key call that fails, -1 for none
        MacroOutcome::Kind kind;
        QVector<int> sent;
        QVector<int> waits;
    };
    // In the first case each key is followed by a 10 ms wait, and the pause line waits its own 30
    // instead, giving {10, 10, 30, 10}. When the third key is refused only two waits were
    // recorded, so no wait follows a refused key. A bad pause stops the macro before any later
    // line is sent.
    const Case cases[] = {
        {"completes with a wait after every key", {"12", "[ПАУЗА]30", "[ESC]"}, -1, MacroOutcome::Completed,
         {0x31, 0x32, 0x101}, {10, 10, 30, 10}},
        {"third key of five refused", {"12345", "[ВВОД]"}, 2, MacroOutcome::Refused, {0x31, 0x32, 0x33}, {10, 10}},
        {"bad pause", {"1", "[ПАУЗА]abc", "2"}, -1, MacroOutcome::BadPause, {0x31}, {10}},
        {"negative pause", {"[ПАУЗА]-5", "2"}, -1, MacroOutcome::BadPause, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QVector<int> sent, waits, started;
        MacroHooks hooks;
        hooks.sendKey = [&](int code) {
            sent.append(code);
            return sent.size() - 1 == c.refuseAt ? -2 : 0;
        };
        hooks.wait = [&](int ms) { waits.append(ms); };
        hooks.lineStarted = [&](int line) { started.append(line); };
        const MacroOutcome outcome = playMacro(c.lines, hooks);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(waits, c.waits);
        if (c.kind == MacroOutcome::Refused) {
            EXPECT_EQ(outcome.code, -2);
        }
        // For a stopped macro, the line in the outcome is the last one reported through
        // lineStarted.
        if (c.kind != MacroOutcome::Completed) {
            EXPECT_EQ(started.last(), outcome.line);
        }
    }
}

class MacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        // Every test here needs the emulated register listening; without it the key checks below
        // would have nothing to compare.
        ASSERT_TRUE(reg.started());
    }
    // Copies the emulator's record of accepted keys into a QVector so it compares with the
    // expected lists through EXPECT_EQ.
    QVector<uint16_t> keys() const {
        const std::vector<uint16_t> k = reg.emu.keys();
        return QVector<uint16_t>(k.begin(), k.end());
    }
    ScriptedDialogs dialogs;
    EmulatedRegister reg;
    TFmMacros form;
};

TEST_F(MacrosTest, PlaysTheMacroAndLeavesSelectionOnLastLine) {
    // The "[ПАУЗА]1" line waits one millisecond, and the lowercase "[ввод]" line sends nothing
    // without stopping the macro, so the run completes with the last line selected.
    form.uiCmdMemo->setPlainText(QStringLiteral("[ВВОД]\n12.50 руб\n[ПАУЗА]1\n[ввод]"));
    form.uiBtnSend->click();
    EXPECT_EQ(keys(), (QVector<uint16_t>{0x108, 0x31, 0x32, 0x2E, 0x35, 0x30}));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(form.uiLogMemo->toPlainText().isEmpty());
    EXPECT_EQ(form.uiCmdMemo->textCursor().selectedText(), QStringLiteral("[ввод]"));
    EXPECT_EQ(form.uiCmdMemo->toPlainText(), QStringLiteral("[ВВОД]\n12.50 руб\n[ПАУЗА]1\n[ввод]"));
    EXPECT_FALSE(form.isPlaying());
    EXPECT_TRUE(form.uiBtnSend->isEnabled());
}

TEST_F(MacrosTest, RefusedKeyStopsTheMacroAndLogsItsCode) {
    // The emulator refuses code 0x33 ('3'), so only '1' and '2' are recorded and the refusal code
    // -2 is written to the log.
    reg.emu.refuseKey(0x33);
    form.uiCmdMemo->setPlainText(QStringLiteral("12345\n[ВВОД]"));
    form.uiBtnSend->click();
    EXPECT_EQ(keys(), (QVector<uint16_t>{0x31, 0x32}));
    EXPECT_EQ(form.uiLogMemo->toPlainText(), QStringLiteral("-2"));
    EXPECT_TRUE(dialogs.calls.empty());
    // A second run fails the same way, and its code is appended on a new line rather than
    // replacing the log.
    form.uiBtnSend->click();
    EXPECT_EQ(form.uiLogMemo->toPlainText(), QStringLiteral("-2\n-2"));
}

TEST_F(MacrosTest, BadPauseStopsWithAMessageAndNoLog) {
    form.uiCmdMemo->setPlainText(QStringLiteral("1\n[ПАУЗА]abc\n2"));
    form.uiBtnSend->click();
    EXPECT_EQ(keys(), QVector<uint16_t>{0x31});
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().first().contains(QStringLiteral("\"abc\"")));
    EXPECT_TRUE(form.uiLogMemo->toPlainText().isEmpty());
}

// With an empty memo the click still connects once, so the session is opened before the lines are
// looked at.
TEST_F(MacrosTest, EmptyMacroStillOpensAndClosesASession) {
    form.uiBtnSend->click();
    EXPECT_EQ(reg.emu.connectionsAccepted(), 1);
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MacrosTest, ConnectionRefusedSendsNothing) {
    // TempConfig points the settings at a port with no listener, so the connection fails before
    // any key is sent and only the message box appears.
    TempConfig config(closedPort());
    form.uiCmdMemo->setPlainText(QStringLiteral("123"));
    form.uiBtnSend->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка подключения 10061")});
    EXPECT_TRUE(form.uiLogMemo->toPlainText().isEmpty());
}

TEST_F(MacrosTest, ClosingDuringAPauseStopsTheMacro) {
    form.uiCmdMemo->setPlainText(QStringLiteral("[ПАУЗА]60000\n1"));
    QTimer::singleShot(0, &form, [this] { form.close(); });
    form.uiBtnSend->click();
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_FALSE(form.isPlaying());
    EXPECT_TRUE(dialogs.calls.empty());
}
