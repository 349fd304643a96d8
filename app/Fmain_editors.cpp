// The cashiers, receipt texts, network settings and key macros windows:
// each settings editor opens only after its pre-read succeeded.
#include "Fmain.h"

#include "Fmacros.h"
#include "Fnetconfig.h"
#include "Ftext.h"
#include "Fusers.h"
#include "Udialogs.h"

// An empty pre-read result stops the handler before the window is built. fill gets raw pointers
// into data, which lives until exec returns.
void TFmMain::cmUsersClick() {
    guarded(this, [this] {
        const std::optional<UsersData> data = readUsers(this);
        if (!data)
            return;
        TFmUsers form(this);
        form.fill(data->users.data(), data->config.data());
        form.exec();
    });
}

void TFmMain::cmTextsClick() {
    guarded(this, [this] {
        const std::optional<ReceiptTexts> texts = readReceiptTexts(this);
        if (!texts)
            return;
        TFmText form(this);
        form.fill(*texts);
        form.exec();
    });
}

void TFmMain::cmNetworkClick() {
    guarded(this, [this] {
        const std::optional<NetworkBuffer> buffer = readNetwork(this);
        if (!buffer)
            return;
        TFmNetConfig form(this);
        form.fill(buffer->data());
        form.exec();
    });
}

// The macros window has no pre-read and opens directly.
void TFmMain::N6Click() {
    guarded(this, [this] {
        TFmMacros form(this);
        form.exec();
    });
}
