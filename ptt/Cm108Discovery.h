#pragma once
// Which hidraw node keys through a CM108-family sound interface. A USB sound
// interface shows up twice in the kernel: as a sound card and as an HID
// device, both under the same USB device; that shared parent is how the HID
// side of the capture card is found.

#include <string>

// The chips whose GPIO pins take the CM108 output report: C-Media (vendor
// 0d8c) CM108, CM108AH, CM108B, CM109, CM119, CM119A, CM119B, and the AIOC
// cable (1209:7388), which imitates them.
bool IsCm108Family(unsigned vendor, unsigned product);

// The hidraw node named by a CM108DEVICE setting:
//  - "AUTO" (in any case) or empty: the CM108-family HID device on the same
//    USB device as the capture card; when that card has none (or is not
//    known), the only CM108-family HID device there is;
//  - anything else is a device path such as "/dev/hidraw2", returned as it is.
// captureCardId names the capture card the way ALSA does: its number ("1",
// "card1"), its id ("Device"), or a device name holding either ("hw:1,0",
// "plughw:CARD=Device,DEV=0", "USB Audio Device: - (hw:1,0)"); empty when not
// known.
// Throws EKeyingOutput when AUTO finds no candidate or several of them; the
// message lists the candidates.
std::string FindCm108Device(const std::string& setting, const std::string& captureCardId);
