#pragma once
// The serial port component's own error: a port that cannot be opened or set up,
// or a line change the system refuses.

#include <stdexcept>
#include <string>

class EComPort : public std::runtime_error {
 public:
  // Code is the system error number behind the failure (errno), 0 when there is none.
  EComPort(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};
