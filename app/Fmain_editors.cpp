// Placeholder until the cashiers, texts, network and macros editors land.
#include "Fmain.h"

void TFmMain::cmUsersClick() {}
void TFmMain::cmTextsClick() {}
void TFmMain::cmNetworkClick() {}
void TFmMain::N6Click() {}
