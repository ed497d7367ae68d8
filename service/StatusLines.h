#pragma once
// Status lines on standard error for the front ends without a window: one line
// per event, each with the local time, never one per tick.

#include <cstdio>
#include <string>

class TStatusLines {
 public:
  explicit TStatusLines(std::FILE* out = stderr) : out_(out) {}
  void Say(const std::string& text);

 private:
  std::FILE* out_;
};
