// Connection settings: reading and writing config.ini, and the settings dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>

#include "AppTestSupport.h"
#include "Fparams.h"
#include "Uinifile.h"
#include "Uipaddredit.h"
#include "Uparams.h"

namespace {

// Leaves the settings pointing at 127.0.0.1 whatever a test did to them.
class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    void TearDown() override {
        Uparams::setAddress(QStringLiteral("127.0.0.1"));
        Uparams::setPort(9);
    }
    // Each test gets its own empty directory, removed with the fixture; config.ini inside it
    // exists only after write() or save() creates it.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("config.ini")); }
    // ASSERT_TRUE in a void helper returns from the helper only, so a failed open marks the test
    // failed but the caller goes on with no file written.
    void write(const QByteArray &bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, so "missing" and "empty" compare alike
    // here.
    QByteArray read() {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void loadFromDefaults() {
        Uparams::setIniPath(path());
        Uparams::resetToDefaults();
        Uparams::load();
    }
};

// One read case: a label printed on failure, the raw file bytes, and the address and port expected
// after loading over the defaults.
struct IniCase {
    const char *what;
    QByteArray file;
    QString address;
    int port;
};

class IniRead : public ParamsTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniRead, ReadsWithTheProfileRules) {
    const IniCase c = GetParam();
    write(c.file);
    loadFromDefaults();
    EXPECT_EQ(Uparams::address(), c.address) << c.what;
    EXPECT_EQ(Uparams::port(), c.port) << c.what;
}

// The address resetToDefaults leaves in place, expected wherever the file supplies no usable
// address.
const QString Def = QStringLiteral("192.168.0.115");

// Rules traced by these cases: section and key names ignore case, keys only count inside [device],
// and surrounding blanks and quotes are stripped. The port must be a whole integer, written in
// decimal or in hex after 0x or $ (0x2328 = 9000, 0XFF = 255), with no blank or sign after the
// prefix. 70000 fits in 32 bits and is kept, while 4294967296 = 2^32 is rejected. The first
// duplicate key wins, ';' starts a comment, and an empty address is taken as empty while an empty
// port keeps 8080.
INSTANTIATE_TEST_SUITE_P(
    Files, IniRead,
    ::testing::Values(
        IniCase{"plain", "[device]\r\naddress=10.0.0.5\r\nport=9000\r\n", "10.0.0.5", 9000},
        IniCase{"letter case", "[DEVICE]\nADDRESS=10.0.0.6\nPort=9001", "10.0.0.6", 9001},
        IniCase{"other section", "[other]\naddress=1.1.1.1\nport=1\n", Def, 8080},
        IniCase{"key after the section", "[device]\n[x]\naddress=1.2.3.4\n", Def, 8080},
        IniCase{"empty file", "", Def, 8080},
        IniCase{"empty address", "[device]\naddress=\n", "", 8080},
        IniCase{"blanks and quotes", "[device]\n  address = \"10.0.0.8\"  \n port = 77 \n", "10.0.0.8", 77},
        IniCase{"not an integer", "[device]\nport=12abc\n", Def, 8080},
        IniCase{"empty port", "[device]\nport=\n", Def, 8080},
        IniCase{"hex 0x", "[device]\nport=0x2328\n", Def, 9000},
        IniCase{"hex $", "[device]\nport=$2328\n", Def, 9000},
        IniCase{"blank after $", "[device]\nport=$ +5\n", Def, 8080},
        IniCase{"blanks after 0X", "[device]\nport=0X  ff\n", Def, 8080},
        IniCase{"sign after 0x", "[device]\nport=0x+ff\n", Def, 8080},
        IniCase{"upper-case hex", "[device]\nport=0XFF\n", Def, 255},
        IniCase{"above 16 bits", "[device]\nport=70000\n", Def, 70000},
        IniCase{"above 32 bits", "[device]\nport=4294967296\n", Def, 8080},
        IniCase{"first key wins", "[device]\nport=1\nport=2\n", Def, 1},
        IniCase{"comment", "[device]\n;port=1\nport=2\n", Def, 2},
        IniCase{"not dotted", "[device]\naddress=register.local\n", "register.local", 8080}));

// With no file both defaults stay. A 3000-character address then loads as its first 2047
// characters.
TEST_F(ParamsTest, MissingFileKeepsTheDefaultsAndLongValuesAreCut) {
    loadFromDefaults();
    EXPECT_EQ(Uparams::address(), Def);
    EXPECT_EQ(Uparams::port(), 8080);
    write("[device]\naddress=" + QByteArray(3000, 'a') + "\n");
    Uparams::load();
    EXPECT_EQ(Uparams::address(), QString(2047, u'a'));
}

// port16() keeps the low 16 bits: 70000 - 65536 = 4464. addressAnsi() returns the address as
// bytes.
TEST_F(ParamsTest, PortGoesOutAsItsLow16Bits) {
    Uparams::setPort(70000);
    EXPECT_EQ(Uparams::port16(), 70000 - 65536);
    Uparams::setAddress(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(Uparams::addressAnsi(), QByteArray("10.1.2.3"));
}

// Saving edits [Device] in place: the PORT line is rewritten as lower-case port=1234, the missing
// address is added after the section's last key and before the blank line, and the comment, the
// other sections and the non-UTF-8 bytes all stay unchanged.
TEST_F(ParamsTest, SavingChangesOnlyTheTwoKeys) {
    write("; settings\n[other]\nkey=v\n[Device]\nPORT=1\nextra=\xE4\x98\n\n[tail]\nz=1");
    Uparams::setIniPath(path());
    Uparams::setAddress(QStringLiteral("10.9.8.7"));
    Uparams::setPort(1234);
    Uparams::save();
    EXPECT_EQ(read().toStdString(), QByteArray("; settings\n[other]\nkey=v\n[Device]\nport=1234\nextra=\xE4\x98\n"
                                 "address=10.9.8.7\n\n[tail]\nz=1").toStdString());
    // A file without the section gets it at the end.
    write("[other]\nkey=v");
    // The [device] section is appended after a newline is supplied for the unterminated last line,
    // with address written before port.
    Uparams::save();
    EXPECT_EQ(read(), QByteArray("[other]\nkey=v\n[device]\naddress=10.9.8.7\nport=1234\n"));
}

// The target directory does not exist, so the write fails and save() throws AppError with the path
// in native separators.
TEST_F(ParamsTest, UnwritableFileRaisesTheWriteError) {
    const QString bad = dir.filePath(QStringLiteral("missing/config.ini"));
    Uparams::setIniPath(bad);
    try {
        Uparams::save();
        FAIL() << "saved";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(bad));
    }
}

// min and max sizes are equal, so the dialog cannot be resized. Saving untouched defaults closes
// with Ok, shows no dialog, and creates the file with both keys.
TEST_F(ParamsTest, FirstStartDialogShowsDefaultsAndSaveCreatesTheFile) {
    ScriptedDialogs dlgs;
    loadFromDefaults();
    TFmParams dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(dlg.minimumSize(), QSize(386, 100));
    EXPECT_EQ(dlg.maximumSize(), QSize(386, 100));
    EXPECT_EQ(dlg.uiAddrEdit->text(), Def);
    EXPECT_EQ(dlg.uiPortEdit->text(), QStringLiteral("8080"));
    EXPECT_EQ(dlg.uiAddrLabel->buddy(), dlg.uiAddrEdit);
    EXPECT_EQ(dlg.uiPortLabel->buddy(), dlg.uiPortEdit);
    EXPECT_EQ(dlg.uiSaveBtn->text(), QStringLiteral("Записать"));
    EXPECT_EQ(dlg.uiCloseBtn->text(), QStringLiteral("Закрыть"));
    dlg.uiSaveBtn->click();
    EXPECT_EQ(dlg.result(), TFmParams::Ok);
    EXPECT_TRUE(dlgs.calls.empty());
    const IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("device"), QStringLiteral("address"), QString()), Def);
    EXPECT_EQ(ini.readString(QStringLiteral("device"), QStringLiteral("port"), QString()), QStringLiteral("8080"));
}

// An empty port reports the integer error, yet the new address is kept in memory. The port stays 9
// and the file is not rewritten.
TEST_F(ParamsTest, PortThatIsNoIntegerKeepsTheNewAddressOnly) {
    ScriptedDialogs dlgs;
    write("[device]\naddress=127.0.0.1\nport=9\n");
    loadFromDefaults();
    TFmParams dlg;
    dlg.uiAddrEdit->setText(QStringLiteral("127.0.0.2"));
    dlg.uiPortEdit->clear();
    dlg.uiSaveBtn->click();
    EXPECT_EQ(dlgs.errors(), QStringList{QStringLiteral("'' is not a valid integer value")});
    EXPECT_EQ(Uparams::address(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(Uparams::port(), 9);
    EXPECT_EQ(read(), QByteArray("[device]\naddress=127.0.0.1\nport=9\n"));
    EXPECT_EQ(dlg.result(), TFmParams::Ok);  // closed all the same
}

// Both new values stay in memory even though saving fails. 65537 is accepted because the port is
// held as more than 16 bits.
TEST_F(ParamsTest, UnwritableFileKeepsTheNewValuesInMemory) {
    ScriptedDialogs dlgs;
    const QString bad = dir.filePath(QStringLiteral("missing/config.ini"));
    Uparams::setIniPath(bad);
    Uparams::setAddress(QStringLiteral("127.0.0.1"));
    TFmParams dlg;
    dlg.uiAddrEdit->setText(QStringLiteral("127.0.0.3"));
    dlg.uiPortEdit->setText(QStringLiteral("65537"));
    dlg.uiSaveBtn->click();
    EXPECT_EQ(dlgs.errors(), QStringList{QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(bad)});
    EXPECT_EQ(Uparams::address(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(Uparams::port(), 65537);
}

// Close leaves both the in-memory settings and the file as loaded, whatever was typed, and shows
// no dialog.
TEST_F(ParamsTest, CloseChangesNothing) {
    ScriptedDialogs dlgs;
    write("[device]\naddress=127.0.0.1\nport=9\n");
    loadFromDefaults();
    TFmParams dlg;
    dlg.uiAddrEdit->setText(QStringLiteral("127.0.0.4"));
    dlg.uiPortEdit->setText(QStringLiteral("5"));
    dlg.uiCloseBtn->click();
    EXPECT_EQ(dlg.result(), TFmParams::Close);
    EXPECT_EQ(Uparams::address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Uparams::port(), 9);
    EXPECT_TRUE(dlgs.calls.empty());
}

// Any text that is not four dotted octets of 0–255 blanks the editor, and a blank editor reads
// back as 0.0.0.0. Editing one octet field rebuilds the text. The octet validator rejects 256
// outright as Invalid, not as Intermediate input.
TEST_F(ParamsTest, AddressEditorHoldsOnlyDottedAddresses) {
    TIpAddressEdit edit;
    edit.setText(QStringLiteral("10.20.30.40"));
    EXPECT_EQ(edit.text(), QStringLiteral("10.20.30.40"));
    for (const char *bad : {"register.local", "1.2.3", "1.2.3.256", "1.2.3.4.5", ""}) {
        edit.setText(QString::fromLatin1(bad));
        EXPECT_TRUE(edit.isBlank()) << bad;
        EXPECT_EQ(edit.text(), QStringLiteral("0.0.0.0")) << bad;
    }
    edit.octet(0)->setText(QStringLiteral("7"));
    EXPECT_EQ(edit.text(), QStringLiteral("7.0.0.0"));
    // An octet field takes at most 255.
    int pos = 0;
    QString typed = QStringLiteral("256");
    EXPECT_EQ(edit.octet(1)->validator()->validate(typed, pos), QValidator::Invalid);
}

}  // namespace
