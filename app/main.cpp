// Talvek Utility: the main window is the one window created at start.
#include "Fmain.h"
#include "Uapplication.h"
#include "Udialogs.h"

int main(int argc, char **argv) {
    TApplication app(argc, argv);
    TFmMain window;
    window.show();
    try {
        return app.exec();
    } catch (const std::exception &e) {
        dialogs().error(nullptr, QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
