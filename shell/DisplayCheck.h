#pragma once
// The window program needs a display. Without one Qt ends the process in
// abort() ("Reinstalling the application may fix this problem"), a core dump
// and exit status 134 that tell a user nothing; under a service manager it
// looks like a crash. Instead the program says what to run and ends with 1.

// The words for it, on standard error.
inline constexpr const char* kNoDisplayText = "No display found; run talmo --headless for the VOX without a window";

// True when nothing in the environment names a display: QT_QPA_PLATFORM
// (offscreen, or a platform chosen by hand) unset or empty, and DISPLAY and
// WAYLAND_DISPLAY too. Then the window program need not even try.
bool NoDisplayNamed();

// While one lives, a failure of Qt to start its platform plugin (a display
// named but not there, a plugin that cannot start) ends the process at once
// with kNoDisplayText and status 1 instead of abort(). Nothing is open then,
// so nothing needs to be put back. Made before the application object and
// dropped after it; other fatal messages take Qt's own way.
class TNoDisplayExit {
 public:
  TNoDisplayExit();
  ~TNoDisplayExit();
  TNoDisplayExit(const TNoDisplayExit&) = delete;
  TNoDisplayExit& operator=(const TNoDisplayExit&) = delete;
};
