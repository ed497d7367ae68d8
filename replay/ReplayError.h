#pragma once
// A recording, an option or an output file the replay cannot use. The message
// is written for the user as it stands; the front end prints it and ends with
// kBadInputExitStatus.

#include <stdexcept>
#include <string>

constexpr int kBadInputExitStatus = 2;

class EReplayInput : public std::runtime_error {
 public:
  explicit EReplayInput(const std::string& message) : runtime_error(message) {}
};
