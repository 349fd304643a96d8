// Placeholder until the departments, taxes and limits editors land.
#include "Fmain.h"

void TFmMain::cmDeptsClick() {}
void TFmMain::cmTaxesClick() {}
void TFmMain::cmLimitsClick() {}
