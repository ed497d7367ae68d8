/*
 * Builds the box for a keying output that failed: its text, the button caption and the PTT
 * Settings field to open. The keying method decides all three, and for CAT so do the words in the
 * reason.
 */
#include "shell/KeyingProblem.h"

#include "shell/PortUnavailableText.h"

namespace {

constexpr const char* kChoosePort = "Choose port\u2026";

// The reason as the first words of a sentence that goes on.
std::string Sentence(std::string reason) {
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  // Trailing dots and spaces are stripped so that the reason is followed by exactly one ". ":
  // "Device busy." becomes "Device busy. ", and an empty or all-dot reason adds nothing.
  return reason.empty() ? std::string() : reason + ". ";
}

}  // namespace

TKeyingProblem SerialPortProblem(int errorCode) {
  return {PortUnavailableText(errorCode), kChoosePort, TPttField::kSerialPort};
}

TKeyingProblem KeyingOutputProblem(TPttMethod method, const std::string& reason) {
  const std::string why = Sentence(reason);
  switch (method) {
    case TPttMethod::kSerial:
      return {"Serial port error\n" + why + "Choose the port in PTT Settings.", kChoosePort, TPttField::kSerialPort};
    case TPttMethod::kCm108:
      return {"Keying output not available\n" + why + "Plug the adapter in, or choose the device in PTT Settings.",
              "Choose device\u2026", TPttField::kCm108Device};
    case TPttMethod::kCat:
      // Only a reason that mentions "not installed" leads to the method field, because the next
      // step is then another keying rather than other CAT settings.
      if (reason.find("not installed") != std::string::npos)
        return {"Keying output not available\n" + why + "Install CAT keying, or choose another keying in PTT Settings.",
                "PTT Settings\u2026", TPttField::kMethod};
      return {"Keying output not available\n" + why + "Check the rig model, port and rate in PTT Settings.",
              "CAT settings\u2026", TPttField::kCatFields};
    case TPttMethod::kNone: break;
  }
  return {"Keying output not available\n" + why + "Choose the keying in PTT Settings.", "PTT Settings\u2026",
          TPttField::kMethod};
}
