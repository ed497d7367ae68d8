/*
 * Turns the errno of a failed serial port open into the text of the start-up box: a fixed first
 * line, then a reason with the next step.
 */
#include "shell/PortUnavailableText.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr const char* kChoosePort = "Choose the port in PTT Settings.";

std::string Reason(int errorCode) {
  switch (errorCode) {
    case 0: return kChoosePort;
    case ENOENT:
    case ENODEV:
    case ENXIO: return std::string("No such device. ") + kChoosePort;
    case ENOTTY: return std::string("Not a serial port. ") + kChoosePort;
    case EACCES:
    case EPERM:
      return "Permission denied. Add yourself to the group dialout (sudo adduser $USER dialout) "
             "and log in again.";
    case EBUSY: return "In use by another program. Close that program, or choose another port in PTT Settings.";
    // Any other code takes the C library's own message from strerror, followed by the port hint.
    default: return std::string(std::strerror(errorCode)) + ". " + kChoosePort;
  }
}
}  // namespace

std::string PortUnavailableText(int errorCode) { return "Defined COM Port not available\n" + Reason(errorCode); }
