#pragma once
#include <atomic>

// Ctrl-C and SIGTERM end a command cleanly: the flag is raised, the file being
// written is abandoned (its temporaries removed, an earlier file of the same
// name untouched) and no further file starts. A second signal exits at once,
// removing the temporaries still registered (base/TemporaryRegistry.h).
void InstallInterruptHandlers();

// Raised by the first SIGINT or SIGTERM.
const std::atomic<bool>& InterruptRequested();

// 130 after SIGINT, 143 after SIGTERM, 0 while none came.
int InterruptExitStatus();

// Prints "interrupted" on stderr and gives the exit status.
int ReportInterrupt();
