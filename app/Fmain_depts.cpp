// Menu handlers of the departments, taxes and limits editors: each reads
// its settings first and opens its editor only when that worked.
#include "Fdepts.h"
#include "Flimits.h"
#include "Fmain.h"
#include "Ftaxes.h"
#include "Udialogs.h"

void TFmMain::cmDeptsClick() {
    guarded(this, [this] {
        const auto buffers = TFmDepts::preRead(this);
        if (!buffers)
            return;
        TFmDepts form(this, *buffers);
        form.exec();
    });
}

void TFmMain::cmTaxesClick() {
    guarded(this, [this] {
        const auto buffer = TFmTaxes::preRead(this);
        if (!buffer)
            return;
        TFmTaxes form(this, *buffer);
        form.exec();
    });
}

void TFmMain::cmLimitsClick() {
    guarded(this, [this] {
        const auto buffers = TFmLimits::preRead(this);
        if (!buffers)
            return;
        TFmLimits form(this, *buffers);
        form.exec();
    });
}
