// Reading and writing settings records on one register in a watched session.
#pragma once

#include "Command.h"
#include "Usettingsio.h"
#include "Watch.h"

WatchedSession readSettings(const Target &target, const JobContext &job, unsigned kinds,
                            RegisterSettings &out);
WatchedSession writeSettings(const Target &target, const JobContext &job, unsigned kinds,
                             const RegisterSettings &in);
