// Small helpers shared by the fuzz targets of the utility's Qt units.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

inline QByteArray toByteArray(const std::vector<uint8_t> &bytes) {
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}
