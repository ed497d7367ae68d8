#pragma once
// The one box for a keying output that would not open: its first line, why
// in words with the next step, and the button that opens PTT Settings at the
// field where it is fixed.

#include <string>

#include "ptt/PttSettings.h"
#include "shell/PttField.h"

struct TKeyingProblem {
  std::string Text;    // first line, then the reason and the next step
  std::string Action;  // the button's caption, e.g. "Choose port…"
  TPttField Field;     // where PTT Settings opens
};

// The serial port itself would not open; errorCode is the system's error number (0: none).
TKeyingProblem SerialPortProblem(int errorCode);
// Any other failure of the output the method asks for; reason in the output's words.
TKeyingProblem KeyingOutputProblem(TPttMethod method, const std::string& reason);
