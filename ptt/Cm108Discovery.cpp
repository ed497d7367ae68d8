/*
 * Names the hidraw node for a CM108-family interface by pairing udev's hidraw and sound devices
 * through the USB device they share. TakeInventory() walks both subsystems with ForEachUsbChild,
 * keeping CM108-family HID devices and card-level sound devices. CardKey() boils the ALSA capture
 * name down to a card number or id. FindCm108Device() matches that key against the cards, then
 * falls back to the only HID device found, and throws EKeyingOutput otherwise.
 */
#include "ptt/Cm108Discovery.h"

#include <libudev.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/KeyingOutput.h"
#include "platform/TextCase.h"

namespace {

// One overload per udev type, so each TUdevPtr drops its reference with the matching unref call.
struct TUdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using TUdevPtr = std::unique_ptr<T, TUdevDeleter>;

// What the kernel tells about one device of interest, with the USB device it
// hangs under (its sysfs path), which is what ties a card to its HID side.
struct TUsbChild {
  std::string UsbDevice;
  unsigned Vendor = 0, Product = 0;
  std::string Node;          // hidraw: "/dev/hidraw2"
  std::string Number, Name;  // sound card: "1", "Device"
};

const char* Text(const char* value) { return value ? value : ""; }
// sysfs gives the ids in hex without a prefix, so "0d8c" reads as 0x0d8c. A missing attribute
// gives 0, which matches no family member.
unsigned Hex(const char* value) { return value ? static_cast<unsigned>(std::strtoul(value, nullptr, 16)) : 0; }

// Calls visit for every device of the subsystem that lives on a USB device.
void ForEachUsbChild(udev* context, const char* subsystem, const std::function<void(udev_device*, TUsbChild&)>& visit) {
  TUdevPtr<udev_enumerate> list(udev_enumerate_new(context));
  if (!list) return;
  udev_enumerate_add_match_subsystem(list.get(), subsystem);
  udev_enumerate_scan_devices(list.get());
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list.get())) {
    // Owned per iteration: the reference is dropped at the end of each pass through the loop.
    TUdevPtr<udev_device> device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
    if (!device) continue;
    // The parent belongs to the child: no unref of its own.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
    // Devices not under a USB device, such as built-in sound cards, never reach visit.
    if (!usb) continue;
    TUsbChild child;
    child.UsbDevice = Text(udev_device_get_syspath(usb));
    child.Vendor = Hex(udev_device_get_sysattr_value(usb, "idVendor"));
    child.Product = Hex(udev_device_get_sysattr_value(usb, "idProduct"));
    visit(device.get(), child);
  }
}

struct TInventory {
  std::vector<TUsbChild> Hids;   // CM108-family only, sorted by node
  std::vector<TUsbChild> Cards;  // USB sound cards
};

TInventory TakeInventory() {
  TUdevPtr<udev> context(udev_new());
  if (!context) throw EKeyingOutput("Cannot read the list of devices (udev)");
  TInventory inventory;
  ForEachUsbChild(context.get(), "hidraw", [&](udev_device* device, TUsbChild& child) {
    const char* node = udev_device_get_devnode(device);
    // A hidraw entry without a device node cannot be opened, so it is left out.
    if (!node || !IsCm108Family(child.Vendor, child.Product)) return;
    child.Node = node;
    inventory.Hids.push_back(std::move(child));
  });
  ForEachUsbChild(context.get(), "sound", [&](udev_device* device, TUsbChild& child) {
    // The card itself, not its pcm and control nodes.
    const char* number = udev_device_get_sysattr_value(device, "number");
    // For example "card1" is kept, while "pcmC1D0p" or "controlC1" fail the prefix test.
    if (!number || std::string_view(Text(udev_device_get_sysname(device))).substr(0, 4) != "card") return;
    child.Number = number;
    child.Name = Text(udev_device_get_sysattr_value(device, "id"));
    inventory.Cards.push_back(std::move(child));
  });
  // Sorting by node makes the single-device fallback and the listed candidates come out in a
  // stable order.
  std::sort(inventory.Hids.begin(), inventory.Hids.end(),
            [](const TUsbChild& a, const TUsbChild& b) { return a.Node < b.Node; });
  return inventory;
}

// "hw:1,0" -> "1", "plughw:CARD=Device,DEV=0" -> "Device", "card1" -> "1",
// "USB Audio Device: - (hw:1,0)" -> "1"; anything else is taken as it is.
std::string CardKey(std::string id) {
  // The last "hw:" is taken. "plughw:CARD=Device,DEV=0" becomes "CARD=Device,DEV=0", then
  // "Device,DEV=0", then "Device". "...(hw:1,0)" becomes "1,0)", then "1".
  if (const size_t hw = id.rfind("hw:"); hw != std::string::npos) {
    id.erase(0, hw + 3);
    if (id.rfind("CARD=", 0) == 0) id.erase(0, 5);
    id.erase(std::min(id.find_first_of(",)"), id.size()));
  } else if (id.size() > 4 && id.rfind("card", 0) == 0 && id.find_first_not_of("0123456789", 4) == std::string::npos) {
    id.erase(0, 4);
  }
  return id;
}

std::string NodeList(const std::vector<TUsbChild>& hids) {
  std::string list;
  for (const TUsbChild& hid : hids) list += (list.empty() ? "" : ", ") + hid.Node;
  return list;
}

}  // namespace

bool IsCm108Family(unsigned vendor, unsigned product) {
  constexpr unsigned kCMedia = 0x0d8c, kAiocVendor = 0x1209, kAiocProduct = 0x7388;
  constexpr unsigned kCMediaProducts[] = {0x0008, 0x000c, 0x000e, 0x0012, 0x0013, 0x013a, 0x013c};
  // For the AIOC vendor, only the one product id qualifies.
  if (vendor == kAiocVendor) return product == kAiocProduct;
  return vendor == kCMedia &&
         std::find(std::begin(kCMediaProducts), std::end(kCMediaProducts), product) != std::end(kCMediaProducts);
}

std::string FindCm108Device(const std::string& setting, const std::string& captureCardId) {
  // A path is returned unchecked, without a udev scan.
  if (!setting.empty() && !SameTextIgnoringCase(setting, "AUTO")) return setting;
  const TInventory inventory = TakeInventory();

  if (const std::string key = CardKey(captureCardId); !key.empty()) {
    for (const TUsbChild& card : inventory.Cards) {
      // The key may be a card's number or its id. A matching card without a CM108 HID device lets
      // the search go on to the remaining cards and then to the fallback.
      if (key != card.Number && key != card.Name) continue;
      for (const TUsbChild& hid : inventory.Hids)
        if (hid.UsbDevice == card.UsbDevice) return hid.Node;
    }
  }
  // Used even when a capture card was named but not matched.
  if (inventory.Hids.size() == 1) return inventory.Hids.front().Node;
  if (inventory.Hids.empty())
    throw EKeyingOutput("No CM108 sound interface found (C-Media CM108/CM119 family or AIOC)");
  throw EKeyingOutput("Several CM108 sound interfaces found (" + NodeList(inventory.Hids) +
                      "): set CM108DEVICE to one of them");
}
