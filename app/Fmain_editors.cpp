// Placeholder until the settings editors land.
#include "Fmain.h"

void TFmMain::cmUsersClick() {}
void TFmMain::cmDeptsClick() {}
void TFmMain::cmTaxesClick() {}
void TFmMain::cmTextsClick() {}
void TFmMain::cmLimitsClick() {}
void TFmMain::cmNetworkClick() {}
void TFmMain::N6Click() {}
