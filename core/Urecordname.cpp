#include "Urecordname.h"

#include <algorithm>
#include <cstring>

#include "Ucodepage.h"

void storeRecordName(char *field, size_t fieldSize, size_t maxBytes, const QString &text) {
    std::memset(field, 0, fieldSize);
    const QByteArray bytes = toAnsi(text);
    // Bytes after an embedded zero would be lost on the register anyway.
    const size_t length = std::min({static_cast<size_t>(qstrnlen(bytes.constData(), static_cast<size_t>(bytes.size()))),
                                    maxBytes, fieldSize - 1});
    std::memcpy(field, bytes.constData(), length);
}
