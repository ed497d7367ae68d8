#pragma once
// The serial port component named after a fresh pseudo-terminal, still closed.

#include "platform/ComPort.h"
#include "support/PseudoTerminal.h"

struct TPortOnPty {
  TPortOnPty() { Port.SetPort(Pty.SlavePath()); }

  TPseudoTerminal Pty;
  TComPort Port;  // closed before the terminal goes
};
