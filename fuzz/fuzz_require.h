#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise stops the run, naming the line that found it.
inline void requireAt(bool condition, const char* file, int line) {
  if (condition) return;
  std::fprintf(stderr, "promesse rompue : %s:%d\n", file, line);
  std::abort();
}
#define require(condition) requireAt((condition), __FILE__, __LINE__)
