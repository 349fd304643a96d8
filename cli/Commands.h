// The registry: every command the program knows, in the order the help lists them.
#pragma once

#include <memory>
#include <vector>

#include "Command.h"

std::vector<std::unique_ptr<Command>> allCommands();

std::unique_ptr<Command> makeGoodsGet();
std::unique_ptr<Command> makeGoodsPut();
std::unique_ptr<Command> makeShow();
std::unique_ptr<Command> makeBackup();
std::unique_ptr<Command> makeRestore();
std::unique_ptr<Command> makeKeys();
