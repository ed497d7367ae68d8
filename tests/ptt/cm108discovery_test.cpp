// Finding the CM108 HID node from the capture card: libudev reads a made-up
// sysfs (a umockdev test bed) with USB sound interfaces, their cards and their
// HID sides, next to devices that must be left out.
#include <gtest/gtest.h>
#include <umockdev.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/KeyingOutput.h"
#include "ptt/Cm108Discovery.h"

namespace {

// umockdev's preload library must be in the process from its start, so that
// libudev's look at /sys lands in the test bed. Started without it (by ctest
// or by hand), the program starts itself again with it, before main().
const bool kUnderUmockdev = [] {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload && std::string(preload).find("libumockdev-preload") != std::string::npos) return true;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (size_t at = 0; at < all.size(); at = all.find('\0', at) + 1) args.emplace_back(all.c_str() + at);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::setenv("LD_PRELOAD", "libumockdev-preload.so.0", 1);
  ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);  // a sanitizer build wants to be first
  ::execv("/proc/self/exe", argv.data());
  return false;  // exec failed: the tests say so
}();

// One USB device: a sound card on interface 0 and, when it has one, an HID
// device with its hidraw node on interface 3, the way the kernel lays out a
// CM108 dongle.
struct TUsbGadget {
  const char* Usb;      // "1-1"
  const char* Vendor;   // "0d8c"
  const char* Product;  // "000c"
  const char* Card;     // "1" for card1; nullptr: no sound card
  const char* CardId;   // ALSA's id, "Device"
  const char* Hidraw;   // "hidraw0"; nullptr: no HID side
};

class TSysfs {
 public:
  explicit TSysfs(const std::vector<TUsbGadget>& gadgets) : fBed_(umockdev_testbed_new()) {
    for (const TUsbGadget& g : gadgets) Add(g);
  }
  ~TSysfs() { g_object_unref(fBed_); }
  TSysfs(const TSysfs&) = delete;
  TSysfs& operator=(const TSysfs&) = delete;

 private:
  void Add(const TUsbGadget& g) {
    gchar* usb = umockdev_testbed_add_device(fBed_, "usb", g.Usb, nullptr, "idVendor", g.Vendor, "idProduct", g.Product,
                                             nullptr, "DEVTYPE", "usb_device", nullptr);
    if (g.Card) {
      const std::string interface = std::string(g.Usb) + ":1.0", card = std::string("card") + g.Card;
      gchar* audio = umockdev_testbed_add_device(fBed_, "usb", interface.c_str(), usb, nullptr, "DEVTYPE",
                                                 "usb_interface", nullptr);
      g_free(umockdev_testbed_add_device(fBed_, "sound", card.c_str(), audio, "number", g.Card, "id", g.CardId, nullptr,
                                         nullptr));
      g_free(audio);
    }
    if (g.Hidraw) {
      const std::string interface = std::string(g.Usb) + ":1.3";
      const std::string hidName = std::string("0003:") + g.Vendor + ":" + g.Product + "." + g.Hidraw;
      const std::string node = std::string("/dev/") + g.Hidraw;
      gchar* hidInterface = umockdev_testbed_add_device(fBed_, "usb", interface.c_str(), usb, nullptr, "DEVTYPE",
                                                        "usb_interface", nullptr);
      gchar* hid = umockdev_testbed_add_device(fBed_, "hid", hidName.c_str(), hidInterface, nullptr, nullptr);
      g_free(umockdev_testbed_add_device(fBed_, "hidraw", g.Hidraw, hid, nullptr, "DEVNAME", node.c_str(), nullptr));
      g_free(hid);
      g_free(hidInterface);
    }
    g_free(usb);
  }

  UMockdevTestbed* fBed_;
};

// Two CM108 dongles, a USB sound card that is no CM108 (with an HID side for
// its volume buttons), and a keyboard.
const TUsbGadget kDongleA{"1-1", "0d8c", "000c", "1", "Device", "hidraw0"};
const TUsbGadget kDongleB{"1-2", "0d8c", "0012", "2", "Device_1", "hidraw3"};
const TUsbGadget kOtherCard{"1-3", "08bb", "2904", "0", "CODEC", "hidraw1"};
const TUsbGadget kKeyboard{"1-4", "413c", "2010", nullptr, nullptr, "hidraw4"};

std::string FailureOf(const std::string& setting, const std::string& captureCard) {
  try {
    return "found " + FindCm108Device(setting, captureCard);
  } catch (const EKeyingOutput& error) {
    return error.what();
  }
}

TEST(Cm108Discovery, RunsOnTheTestBed) { ASSERT_TRUE(kUnderUmockdev) << "cannot start under umockdev's preload"; }

TEST(Cm108Discovery, FindsTheHidSideOfTheCaptureCardHoweverTheCardIsNamed) {
  const TSysfs sysfs({kOtherCard, kDongleA, kKeyboard, kDongleB});
  const struct {
    const char* CaptureCard;
    const char* Node;
  } cases[] = {
      {"2", "/dev/hidraw3"},
      {"card1", "/dev/hidraw0"},
      {"hw:2,0", "/dev/hidraw3"},
      {"plughw:1,0", "/dev/hidraw0"},
      {"plughw:CARD=Device_1,DEV=0", "/dev/hidraw3"},
      {"Device", "/dev/hidraw0"},
      {"USB Audio Device: - (hw:2,0)", "/dev/hidraw3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CaptureCard);
    EXPECT_EQ(FindCm108Device("AUTO", c.CaptureCard), c.Node);
  }
}

TEST(Cm108Discovery, FallsBackToTheOnlyCm108) {
  const struct {
    const char* Name;
    std::vector<TUsbGadget> Gadgets;
    const char* CaptureCard;
    const char* Node;
  } cases[] = {
      {"capture card is no CM108", {kOtherCard, kDongleB, kKeyboard}, "0", "/dev/hidraw3"},
      {"capture card not known", {kOtherCard, kDongleA, kKeyboard}, "", "/dev/hidraw0"},
      {"capture card not plugged in", {kDongleB}, "hw:5,0", "/dev/hidraw3"},
      {"AIOC cable", {kOtherCard, {"3-1", "1209", "7388", "4", "AllInOneCable", "hidraw7"}}, "", "/dev/hidraw7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSysfs sysfs(c.Gadgets);
    EXPECT_EQ(FindCm108Device("auto", c.CaptureCard), c.Node);
  }
}

TEST(Cm108Discovery, NoCm108IsAnError) {
  const TSysfs sysfs({kOtherCard, kKeyboard, {"1-5", "0d8c", "0001", "3", "Other", "hidraw5"}});
  EXPECT_EQ(FailureOf("AUTO", "0"), "No CM108 sound interface found (C-Media CM108/CM119 family or AIOC)");
}

TEST(Cm108Discovery, SeveralCm108sWithoutTheCaptureCardAmongThemIsAnErrorNamingThem) {
  const TSysfs sysfs({kDongleB, kOtherCard, kDongleA});
  for (const char* captureCard : {"", "0", "hw:9,0"}) {
    SCOPED_TRACE(captureCard);
    EXPECT_EQ(FailureOf("AUTO", captureCard),
              "Several CM108 sound interfaces found (/dev/hidraw0, /dev/hidraw3): set CM108DEVICE to one of them");
  }
}

TEST(Cm108Discovery, AnEmptySettingMeansAutoAndAPathIsTakenAsItIs) {
  const TSysfs sysfs({kDongleA, kOtherCard});
  EXPECT_EQ(FindCm108Device("", ""), "/dev/hidraw0");
  EXPECT_EQ(FindCm108Device("/dev/hidraw9", "1"), "/dev/hidraw9");
}

TEST(Cm108Discovery, KnowsTheCm108Family) {
  for (unsigned product : {0x0008u, 0x000cu, 0x000eu, 0x0012u, 0x0013u, 0x013au, 0x013cu}) {
    SCOPED_TRACE(product);
    EXPECT_TRUE(IsCm108Family(0x0d8c, product));
    EXPECT_FALSE(IsCm108Family(0x1209, product));
  }
  EXPECT_TRUE(IsCm108Family(0x1209, 0x7388));
  EXPECT_FALSE(IsCm108Family(0x0d8c, 0x7388));
  EXPECT_FALSE(IsCm108Family(0x0d8c, 0x0001));
  EXPECT_FALSE(IsCm108Family(0x08bb, 0x000c));
}

}  // namespace
