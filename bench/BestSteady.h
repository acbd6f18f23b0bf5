#pragma once
// `zovirava-best-bench --steady [OPTIONS]`: "Best Mode" as a conversion runs
// it (samples in pages, the conversion's options) on generated sounds of
// several kinds, levels and lengths, against the plain recursive "Normal
// Mode" search in the same run: CPU time on one thread, wall time on all the
// processors the process may use, both again beside a load of busy
// processes, the cost per sample along the lengths, repeated runs, memory
// and whether every run gave the same codes. Options in BestSteady.cpp.
int RunSteady(int argc, char** argv);
