// The receipt texts editor: the line split and join, the blocks an upload
// writes, and "Загрузить" and "Выгрузить" against the emulated register.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "EditorTestSupport.h"
#include "Ftext.h"
#include "Ucodepage.h"

using namespace editor_test;

namespace {

// 256 zero bytes with the text copied at the start; the text must fit in 256 bytes.
std::vector<uint8_t> textBlock(const QByteArray &text) {
    std::vector<uint8_t> block(256, 0);
    std::memcpy(block.data(), text.constData(), static_cast<size_t>(text.size()));
    return block;
}

// INN at offset 0 and the organisation name at offset 16 of a zeroed 256-byte block.
std::vector<uint8_t> orgBlock(const QByteArray &inn, const QByteArray &name) {
    std::vector<uint8_t> block(256, 0);
    std::memcpy(block.data(), inn.constData(), static_cast<size_t>(inn.size()));
    std::memcpy(block.data() + 16, name.constData(), static_cast<size_t>(name.size()));
    return block;
}

class TextsTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    ScriptedDialogs dialogs;
};

}  // namespace

// Only the first three '\n'-separated lines are kept and missing ones are empty. '\r' stays part
// of its line.
TEST(TextLines, SplitIntoThree) {
    struct Case {
        QByteArray text;
        TextLines lines;
    };
    const Case cases[] = {
        {"a\nb\nc\nd\ne", {"a", "b", "c"}},
        {"whole name", {"whole name", "", ""}},
        {"a\r\nb", {"a\r", "b", ""}},
        {"\n\nx", {"", "", "x"}},
        {"", {"", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text.constData();
}

// Each line loses trailing blanks but keeps leading ones, and lines after the last non-blank are
// dropped. A blank line before it is kept as an empty line. The "\x01" case shows a control byte
// counts as blank.
TEST(TextLines, JoinUpToLastNonBlank) {
    struct Case {
        TextLines lines;
        QByteArray text;
    };
    const Case cases[] = {
        {{"X", "", "  "}, "X"},
        {{" ", "X", "\t"}, "\nX"},
        {{"  X  ", "", ""}, "  X"},
        {{"a", "", "c "}, "a\n\nc"},
        {{"", " ", "\x01"}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinLines(c.lines), c.text) << c.text.constData();
}

// The INN " 7701 " is trimmed to "7701" and zero-padded to 16 bytes. Three 22-byte lines plus two
// '\n' make 68 bytes, but only 66 fit at offsets 16–81, so the last line loses 2 bytes and bytes
// 82–255 stay zero. An all-blank header packs to zeros.
TEST(TextLines, UploadBlocks) {
    const QByteArray line22(22, 'N');
    const ReceiptBlocks blocks = packReceiptTexts(" 7701 ", {line22, line22, line22}, {"", " ", ""},
                                                  {toAnsi(QStringLiteral("Спасибо")), "", ""});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(blocks.orgInfo.data()), 16),
              QByteArray("7701\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    // 68 joined bytes: the register keeps the first 66.
    const QByteArray name(reinterpret_cast<const char *>(blocks.orgInfo.data()) + 16, 66);
    EXPECT_EQ(name, line22 + '\n' + line22 + '\n' + line22.left(20));
    EXPECT_TRUE(std::all_of(blocks.orgInfo.begin() + 82, blocks.orgInfo.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(blocks.header.begin(), blocks.header.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(blocks.footer.data())), toAnsi(QStringLiteral("Спасибо")));
}

// A long name appears whole in the first edit. The header shows three of its five lines, and the
// fourth edit is empty and hidden.
TEST_F(TextsTest, FillShowsThreeLinesAndLongLinesWhole) {
    TFmText form;
    const QString longName = QStringLiteral("ООО Очень длинное название фирмы");
    form.fill({"770123456789", toAnsi(longName), "H1\nH2\nH3\nH4\nH5", "F1"});
    EXPECT_EQ(form.uiOrgInn->text(), QStringLiteral("770123456789"));
    EXPECT_EQ(form.uiOrgName[0]->text(), longName);
    EXPECT_EQ(form.uiOrgName[1]->text(), QString());
    EXPECT_EQ(form.uiHeader[2]->text(), QStringLiteral("H3"));
    EXPECT_EQ(form.uiHeader[3]->text(), QString());
    EXPECT_TRUE(form.uiHeader[3]->isHidden());
    EXPECT_EQ(form.uiFooter[0]->text(), QStringLiteral("F1"));
}

// The upload trims the INN and the third name line, and keeps only the three shown header lines.
// An emptied footer becomes an all-zero block.
TEST_F(TextsTest, ReadEditUploadAndReload) {
    EmulatedRegister reg;
    ASSERT_TRUE(reg.started());
    writeSettingsBlocks(reg.emu, OrgBlock, orgBlock("770123456789", toAnsi(QStringLiteral("ООО Ромашка\nг. Москва"))));
    writeSettingsBlocks(reg.emu, HeaderBlock, textBlock("H1\nH2\nH3\nH4\nH5"));
    writeSettingsBlocks(reg.emu, FooterBlock, textBlock("F1"));
    const std::vector<uint8_t> config = patternBlock(5);
    writeSettingsBlocks(reg.emu, ConfigBlock, config);
    const std::vector<uint8_t> users = settingsBlocks(reg.emu, UsersBlock, 2);

    const std::optional<ReceiptTexts> texts = readReceiptTexts(nullptr);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->orgName, toAnsi(QStringLiteral("ООО Ромашка\nг. Москва")));
    TFmText form;
    form.fill(*texts);
    form.uiOrgInn->setText(QStringLiteral(" 5000 "));
    form.uiOrgName[2]->setText(QStringLiteral("  тел. 123  "));
    form.uiFooter[0]->setText(QString());
    form.uiExportBtn->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});

    EXPECT_EQ(settingsBlocks(reg.emu, OrgBlock),
              orgBlock("5000", toAnsi(QStringLiteral("ООО Ромашка\nг. Москва\n  тел. 123"))));
    EXPECT_EQ(settingsBlocks(reg.emu, HeaderBlock), textBlock("H1\nH2\nH3"));
    EXPECT_EQ(settingsBlocks(reg.emu, FooterBlock), textBlock(""));
    // The config and users blocks are unchanged, so the upload writes only the org, header and
    // footer blocks.
    EXPECT_EQ(settingsBlocks(reg.emu, ConfigBlock), config);
    EXPECT_EQ(settingsBlocks(reg.emu, UsersBlock, 2), users);

    // "Загрузить" reads the register again.
    writeSettingsBlocks(reg.emu, HeaderBlock, textBlock("New"));
    dialogs.clear();
    // "Загрузить" replaces the header with the register's new text but keeps the INN uploaded
    // earlier, and shows no dialog.
    form.uiImportBtn->click();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form.uiHeader[0]->text(), QStringLiteral("New"));
    EXPECT_EQ(form.uiHeader[1]->text(), QString());
    EXPECT_EQ(form.uiOrgInn->text(), QStringLiteral("5000"));
}

TEST_F(TextsTest, FailedUploads) {
    {
        SCOPED_TRACE("connection refused");
        // With nothing listening on the configured port, the upload reports code 10061.
        TempConfig config(closedPort());
        TFmText form;
        form.uiExportBtn->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка выгрузки данных 10061")});
    }
    {
        SCOPED_TRACE("header write refused: org info written, footer not");
        dialogs.clear();
        EmulatedRegister reg;
        ASSERT_TRUE(reg.started());
        writeSettingsBlocks(reg.emu, FooterBlock, textBlock("old footer"));
        // The 0xC3 requests are counted as 2, the org block lands, and the old footer stays. An
        // upload therefore stops at the refused write and reports -2.
        refuseRequest(reg.emu, 0xC3, 1);
        TFmText form;
        form.fill({"1", "Org", "", "new footer"});
        form.uiExportBtn->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка выгрузки данных -2")});
        EXPECT_EQ(requestCount(reg.emu, 0xC3), 2);
        EXPECT_EQ(settingsBlocks(reg.emu, OrgBlock), orgBlock("1", "Org"));
        EXPECT_EQ(settingsBlocks(reg.emu, FooterBlock), textBlock("old footer"));
    }
    {
        SCOPED_TRACE("load fails: the edits keep their texts");
        dialogs.clear();
        // A register without a settings area makes the load fail with -3, and the edits keep the
        // texts filled in before.
        EmulatedRegister reg(noSettingsArea());
        ASSERT_TRUE(reg.started());
        TFmText form;
        form.fill({"1", "Org", "", ""});
        form.uiImportBtn->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка загрузки данных -3")});
        EXPECT_EQ(form.uiOrgName[0]->text(), QStringLiteral("Org"));
    }
}
