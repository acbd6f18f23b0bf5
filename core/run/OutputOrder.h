#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Which earlier jobs of a batch each job must wait for, so that jobs run side
// by side give what they give one after the other: a job waits for the last
// earlier job that writes the file it reads or a file it writes, and for every
// earlier job that reads a file it writes since that file was last written.
// sources[i] is what job i reads, outputs[i] what it writes. Paths that name
// the same file are compared as one (relative, with "..", through links).
std::vector<std::vector<std::size_t>> JobDependencies(const std::vector<std::string>& sources,
                                                      const std::vector<std::vector<std::string>>& outputs);
