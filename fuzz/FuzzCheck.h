// A property a fuzz target checks: when it does not hold, the input is a
// finding, so the run stops with the reason and libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_property_failed(const char *what, const char *file, int line) {
    std::fprintf(stderr, "\nproperty violated: %s\n  at %s:%d\n", what, file, line);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) fuzz_property_failed(#condition, __FILE__, __LINE__);       \
    } while (0)
