#pragma once
// `zovirava-best-bench --threads=MINUTES --resolution=8|9 [--signal=NAME]`:
// one long search on one thread and on all the machine's (split in time,
// codec/BestSplit.h), wall time.
int RunThreads(double minutes, int resolution, const char* signal);
