#pragma once

#include <cstdio>

namespace kavren {

// Whether the stream is an interactive terminal (so progress can be redrawn in place).
bool isTerminal(std::FILE* stream);

} // namespace kavren
