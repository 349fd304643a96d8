// Runs the utility's tests inside one offscreen application. Before any test
// writes its own, config.ini points at 127.0.0.1 on a port nobody serves, so
// no test can reach the register's real address.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "Uapplication.h"

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("[device]\r\naddress=127.0.0.1\r\nport=9\r\n");
    f.close();
    Uparams::setIniPath(path);
    Uparams::resetToDefaults();
    Uparams::load();
    return RUN_ALL_TESTS();
}
