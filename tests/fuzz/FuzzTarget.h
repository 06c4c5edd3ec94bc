#pragma once
// What a fuzz target is: the one function that libFuzzer, or the replay of the kept inputs
// (FuzzReplay.cpp), calls with each input; and a check that stops the run with a message, as
// a crash, so that libFuzzer keeps the input and the replay fails on it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)
