// UTF-8 to Windows-1251 for the sample register's Russian texts.
#pragma once

#include <string>

namespace talvek_emu {

// Letters of the Russian alphabet, Ё/ё, № and ASCII; anything else becomes '?'.
std::string toCp1251(const std::string &utf8);

}  // namespace talvek_emu
