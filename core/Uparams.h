// The register's address and port: held in memory for the whole run,
// read from config.ini beside the executable at start and written back
// only from the settings dialog.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace Uparams {

QString address();            // "192.168.0.115" until config.ini says otherwise
int port();                   // 8080 until config.ini says otherwise
void setAddress(const QString &address);
void setPort(int port);

QByteArray addressAnsi();     // the address as passed to qv_talvek_open
uint16_t port16();            // the low 16 bits of the port

// config.ini beside the executable (tests point it elsewhere).
QString iniPath();
void setIniPath(const QString &path);

// Reads section "device" keys "address" and "port"; missing ones keep the current value.
void load();
// Writes the two keys; throws AppError("Unable to write to <path>") when it cannot.
void save();

// Back to the built-in defaults (for tests).
void resetToDefaults();

}  // namespace Uparams
