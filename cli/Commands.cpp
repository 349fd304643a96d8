/*
 * Builds the command registry, one instance from each factory, in the order the help shows them.
 */
#include "Commands.h"

std::vector<std::unique_ptr<Command>> allCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(makeGoodsGet());
    commands.push_back(makeGoodsPut());
    commands.push_back(makeShow());
    commands.push_back(makeBackup());
    commands.push_back(makeRestore());
    commands.push_back(makeKeys());
    return commands;
}
