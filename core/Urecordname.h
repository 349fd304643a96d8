// Names typed in the editors go into the register's records as
// single-byte text of a fixed maximum length.
#pragma once

#include <QString>
#include <cstddef>

// Zeroes `field` (fieldSize bytes) and stores `text` in Windows-1251, cut
// to maxBytes (< fieldSize), so the field is always zero-terminated.
void storeRecordName(char *field, size_t fieldSize, size_t maxBytes, const QString &text);
