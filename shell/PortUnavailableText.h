#pragma once
// The start-up box for a serial port that cannot be opened: the fixed first line
// "Defined COM Port not available", then why, in words, and what to do next.

#include <string>

// errorCode: the system's error number behind the failure (EComPort::Code()), 0 if none.
std::string PortUnavailableText(int errorCode);
