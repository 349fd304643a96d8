/*
 * Holds the device address and port in file-level variables for the whole run. They move to and
 * from the "device" section of the settings file through IniFile.
 */
#include "Uparams.h"

#include <QCoreApplication>
#include <QDir>

#include "Ucodepage.h"
#include "Uinifile.h"

namespace {

const QString DefaultAddress = QStringLiteral("192.168.0.115");
constexpr int DefaultPort = 8080;
const QString Section = QStringLiteral("device");
const QString AddressKey = QStringLiteral("address");
const QString PortKey = QStringLiteral("port");

QString g_address = DefaultAddress;
int g_port = DefaultPort;
QString g_iniPath;  // empty: beside the executable

}  // namespace

namespace Uparams {

QString address() { return g_address; }
int port() { return g_port; }
void setAddress(const QString &address) { g_address = address; }
void setPort(int port) { g_port = port; }

QByteArray addressAnsi() { return toAnsi(g_address); }
// Port 70000 gives 4464, and -1 gives 65535.
uint16_t port16() { return static_cast<uint16_t>(static_cast<uint32_t>(g_port) & 0xFFFFu); }

QString iniPath() {
    if (!g_iniPath.isEmpty())
        return g_iniPath;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("config.ini"));
}

void setIniPath(const QString &path) { g_iniPath = path; }

void load() {
    const IniFile ini(iniPath());
    // The current values serve as fall-backs, so a missing key keeps them.
    g_address = ini.readString(Section, AddressKey, g_address);
    g_port = ini.readInteger(Section, PortKey, g_port);
}

void save() {
    // Reads the existing file first so its other sections and keys are kept when it is saved.
    IniFile ini(iniPath());
    ini.writeString(Section, AddressKey, g_address);
    ini.writeInteger(Section, PortKey, g_port);
    ini.save();
}

void resetToDefaults() {
    g_address = DefaultAddress;
    g_port = DefaultPort;
}

}  // namespace Uparams
