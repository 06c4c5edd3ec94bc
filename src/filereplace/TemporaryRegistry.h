#pragma once
// internal: the process's list of temporary files that exist now, which a signal handler
// removes before the process ends.
//
// A handler may run at any moment, on any thread, while other threads add and release
// entries. So each slot is one lock-free atomic pointer to a path that the registry
// owns, and whoever takes the pointer out of its slot (exchange with null) owns it: the
// thread that releases the slot frees the copy, a handler that took it first only uses it
// (the process ends right after). Slots live in chunks that are never freed, linked
// through atomic pointers, so the handler walks them without a lock and without memory of
// its own. Adding and releasing take a mutex among themselves.
#include <cstddef>
#include <string>

namespace FileReplaceDetail {

// Registers `path`; returns its slot. Call before the file is created, so that there is
// no moment when the file exists and a handler would not know it.
std::size_t registerTemporary(const std::string& path);
// The file is gone or has become a real file: forget it.
void releaseTemporary(std::size_t slot) noexcept;
// Async-signal-safe: takes every registered path out of its slot and calls remove() on it.
void takeAllTemporaries(void (*remove)(const char* path)) noexcept;

}  // namespace FileReplaceDetail
