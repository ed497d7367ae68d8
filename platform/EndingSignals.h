#pragma once
// The signals that end a program from outside: a closed terminal or a logout
// (SIGHUP), Ctrl+C (SIGINT), Ctrl+\ (SIGQUIT) and a kill, a shutdown or a
// service manager's stop (SIGTERM). Every front end that may key the
// transmitter catches all of them, so that none of them ends it keyed.

#include <signal.h>

#include <array>

inline constexpr std::array<int, 4> kEndingSignals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
