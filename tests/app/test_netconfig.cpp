// The network settings editor: address parsing and printing, the order of
// the field checks, and "Загрузить" / "Выгрузить" against the emulated register.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "EditorTestSupport.h"
#include "Fnetconfig.h"
#include "Uinaddr.h"

using namespace editor_test;

// The cases follow inet_addr's forms. With fewer than four parts the last part fills the remaining
// bytes, so "1.2.65535" ends in 255.255 and "167772161" is 10.0.0.1. A part may be octal with a
// leading 0 or hex with 0x. Trailing whitespace is allowed, but leading whitespace or other
// trailing text is not.
TEST(InetAddr, ParsesLikeInetAddr) {
    struct Case {
        const char *text;
        std::optional<InAddrBytes> bytes;
    };
    const Case cases[] = {
        {"192.168.0.115", InAddrBytes{192, 168, 0, 115}},
        {"0.0.0.0", InAddrBytes{0, 0, 0, 0}},
        {"10.1", InAddrBytes{10, 0, 0, 1}},
        {"10.1.2", InAddrBytes{10, 1, 0, 2}},
        {"1.2.65535", InAddrBytes{1, 2, 255, 255}},
        {"1.16777215", InAddrBytes{1, 255, 255, 255}},
        {"167772161", InAddrBytes{10, 0, 0, 1}},
        {"012.0.0.01", InAddrBytes{10, 0, 0, 1}},
        {"0xC0.0250.0.0X73", InAddrBytes{192, 168, 0, 115}},
        {"0xfffffffe", InAddrBytes{255, 255, 255, 254}},
        {"1.2.3.4 \t", InAddrBytes{1, 2, 3, 4}},
        {"255.255.255.255", std::nullopt},
        {"0xffffffff", std::nullopt},
        {"255.16777215", std::nullopt},
        {"", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"1.2.3.4 x", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.65536", std::nullopt},
        {"1.16777216", std::nullopt},
        {"4294967296", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"08.1.1.1", std::nullopt},
        {"0x", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"a.b.c.d", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseInetAddr(QByteArray(c.text)), c.bytes) << '"' << c.text << '"';
}

TEST(InetAddr, PrintsLikeInetNtoa) {
    // Printing gives four decimal parts with no leading zeros.
    EXPECT_EQ(formatInetAddr({192, 168, 0, 115}), QStringLiteral("192.168.0.115"));
    EXPECT_EQ(formatInetAddr({0, 0, 0, 0}), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(formatInetAddr({10, 0, 0, 1}), QStringLiteral("10.0.0.1"));
}

// The four texts are address, mask, gateway and DNS, checked in that order, and only the first
// failure is reported.
TEST(NetworkFields, FirstInvalidFieldIsReported) {
    const QString ok = QStringLiteral("10.0.0.1");
    const QString bad = QStringLiteral("255.255.255.255");
    struct Case {
        NetworkTexts texts;
        QString error;
    };
    // Case four shows that "1.2.3" is a valid gateway, so the bad "x" in the DNS slot is reported;
    // in case five the gateway fails first. A record is produced only when there is no error.
    const Case cases[] = {
        {{ok, ok, ok, ok}, QString()},
        {{bad, bad, ok, ok}, QStringLiteral("Некорректное значение IP адреса")},
        {{ok, QString(), ok, ok}, QStringLiteral("Некорректное значение маски")},
        {{ok, ok, QStringLiteral("1.2.3"), QStringLiteral("x")}, QStringLiteral("Некорректное значение DNS сервера")},
        {{ok, ok, QStringLiteral("1..3"), ok}, QStringLiteral("Некорректное значение шлюза")},
    };
    for (const Case &c : cases) {
        const NetworkParse parsed = parseNetwork(c.texts);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.record.has_value(), c.error.isEmpty());
    }
}

class NetConfigTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    // The indexes follow NetworkTexts: 0 is the address, 1 the mask, 2 the gateway and 3 the DNS
    // server.
    void setFields(TFmNetConfig &form, const NetworkTexts &texts) {
        form.uiAddr->setText(texts[0]);
        form.uiMask->setText(texts[1]);
        form.uiGate->setText(texts[2]);
        form.uiDNS->setText(texts[3]);
    }
    ScriptedDialogs dialogs;
};

TEST_F(NetConfigTest, UploadChangesOnlyNetworkBytesAndReloadShowsThem) {
    EmulatedRegister reg;
    ASSERT_TRUE(reg.started());
    // patternBlock fills the config block with known bytes, so any byte the upload touches outside
    // the network record would show up.
    const std::vector<uint8_t> config = patternBlock(1);
    writeSettingsBlocks(reg.emu, ConfigBlock, config);

    // The comparison shows that the network record is bytes 16 to 31 of the config block.
    const std::optional<NetworkBuffer> buffer = readNetwork(nullptr);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(std::equal(buffer->begin(), buffer->begin() + 16, config.begin() + 16));
    TFmNetConfig form;
    form.fill(buffer->data());
    setFields(form, {QStringLiteral("10.1"), QStringLiteral("255.255.255.0"), QStringLiteral("0xA.0.0.0376"),
                     QStringLiteral("8.8.8.8")});
    form.uiSave->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Выгрузка завершена")});

    // Only bytes 16 to 31 may differ: address, mask, gateway and DNS, four bytes each.
    std::vector<uint8_t> expected = config;
    const uint8_t record[16] = {10, 0, 0, 1, 255, 255, 255, 0, 10, 0, 0, 254, 8, 8, 8, 8};
    std::copy(std::begin(record), std::end(record), expected.begin() + 16);
    EXPECT_EQ(settingsBlocks(reg.emu, ConfigBlock), expected);

    dialogs.clear();
    // Clears all four fields so that the values seen after loading come from the register.
    setFields(form, {});
    form.uiLoad->click();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form.uiAddr->text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(form.uiMask->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(form.uiGate->text(), QStringLiteral("10.0.0.254"));
    EXPECT_EQ(form.uiDNS->text(), QStringLiteral("8.8.8.8"));
}

TEST_F(NetConfigTest, RefusedUploads) {
    const NetworkTexts valid = {QStringLiteral("1.2.3.4"), QStringLiteral("255.0.0.0"), QStringLiteral("1.0.0.1"),
                                QStringLiteral("1.0.0.2")};
    {
        SCOPED_TRACE("invalid field: no session");
        EmulatedRegister reg;
        ASSERT_TRUE(reg.started());
        TFmNetConfig form;
        // The bad DNS field is refused before connecting, so the emulator sees no connection.
        setFields(form, {valid[0], valid[1], valid[2], QStringLiteral("255.255.255.255")});
        form.uiSave->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Некорректное значение DNS сервера")});
        EXPECT_EQ(reg.emu.connectionsAccepted(), 0);
    }
    {
        SCOPED_TRACE("connection refused");
        dialogs.clear();
        TempConfig config(closedPort());
        TFmNetConfig form;
        setFields(form, valid);
        form.uiSave->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка подключения 10061")});
    }
    {
        SCOPED_TRACE("write refused; a failed load keeps the fields");
        dialogs.clear();
        EmulatedRegister reg;
        ASSERT_TRUE(reg.started());
        // The emulator refuses request 0xC3, the write that the upload makes.
        refuseRequest(reg.emu, 0xC3);
        TFmNetConfig form;
        setFields(form, valid);
        form.uiSave->click();
        refuseRequest(reg.emu, 0xC2, 1);  // the session's own read of block 0 goes through
        // The load fails as well, its error follows the upload's in the messages, and the typed
        // fields stay as they were.
        form.uiLoad->click();
        EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("Ошибка выгрузки данных -2"),
                                                   QStringLiteral("Ошибка загрузки данных -2")}));
        EXPECT_EQ(form.uiAddr->text(), valid[0]);
    }
}
