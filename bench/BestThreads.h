#pragma once
// `zovirava-best-bench --threads=MINUTES --resolution=8|9 [--signal=NAME] [--thread-count=N]`:
// one long search on one thread and on N (0: all the machine's; split in
// time, codec/BestSplit.h), wall time. With the process held to fewer cores
// (taskset), N the same as those cores.
int RunThreads(double minutes, int resolution, const char* signal, unsigned threads = 0);
