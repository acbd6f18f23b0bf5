#pragma once
#include <filesystem>

// The temporaries being written, where a signal handler can find them: a
// second Ctrl-C exits at once, and must not leave them behind. The process
// holds one table of them (a signal handler can reach nothing else); the
// paths are the callers' own, which keep them unchanged while registered.
using TNativePathChar = std::filesystem::path::value_type;

// A slot in the table, or -1 when it is full (the temporary is then left to
// the sweep of stale temporaries).
int RegisterTemporary(const TNativePathChar* path);

// Takes the path out of the table before its owner changes or frees it. When
// a handler is already removing the table's files (the process is exiting),
// this waits for the exit rather than free a path the handler may be reading.
void UnregisterTemporary(int slot);

// Removes every registered temporary. Async-signal-safe: only lock-free
// atomics and unlink().
void RemoveRegisteredTemporaries();
