#pragma once
#include <string>

// The running program's own file, UTF-8; empty when the system does not say.
std::string ProgramPath();
