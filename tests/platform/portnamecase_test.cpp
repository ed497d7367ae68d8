// Names that differ only in letter case: the exact spelling wins over a match
// in another case, at every part of a path, for files and for serial ports.
#include "platform/PathIgnoringCase.h"
#include "platform/SerialPortNames.h"
#include "support/PortTestFolder.h"
#include "support/PseudoTerminal.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TPathCase {
  const char* Name;
  std::vector<std::string> Existing;  // files, with the folders they need
  std::string Wanted;
  std::string Expected;  // relative to the folder
};

TEST(PathIgnoringCase, TheExactSpellingWinsAtEveryPart) {
  const std::vector<std::string> Both = {"ttyUSB0", "TTYUSB0"};
  const std::vector<std::string> Trees = {"a/b/c", "A/B/C", "a/B/c"};
  const TPathCase Cases[] = {
      {"lower-case name", Both, "ttyUSB0", "ttyUSB0"},
      {"upper-case name", Both, "TTYUSB0", "TTYUSB0"},
      {"neither spelling: the smallest name", Both, "TtyUsb0", "TTYUSB0"},
      {"only another case exists", {"ttyUSB0"}, "TTYUSB0", "ttyUSB0"},
      {"exact all the way", Trees, "a/B/c", "a/B/c"},
      {"exact first folder, others found in its case", Trees, "A/b/c", "A/B/C"},
      {"exact folders, file in another case", Trees, "a/B/C", "a/B/c"},
      {"exact last part under a folder in another case", Trees, "a/b/C", "a/b/c"},
      {"nothing in any case: the rest as given", Trees, "a/X/c", "a/X/c"},
  };
  for (const TPathCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    for (const std::string& File : Case.Existing) {
      fs::create_directories(fs::path(Folder / File).parent_path());
      PutFileText(Folder / File, File);
    }
    EXPECT_EQ(ResolvePathIgnoringCase(Folder.Path(), Case.Wanted), Folder.Path() + Case.Expected);
    // The same through an absolute path given whole, as a port name can be.
    EXPECT_EQ(ResolvePathIgnoringCase("", Folder.Path() + Case.Wanted), Folder.Path() + Case.Expected);
  }
}

// Two pseudo-terminals under names that differ only in case.
struct TTwoPorts {
  TPseudoTerminal Lower;
  TPseudoTerminal Upper;
  TPortTestFolder Folder;
  TTwoPorts() {
    Folder.Symlink("ttyUSB0", Lower.SlavePath());
    Folder.Symlink("TTYUSB0", Upper.SlavePath());
    Folder.Symlink("serial/by-id/usb-cable", Lower.SlavePath());
    Folder.Symlink("SERIAL/BY-ID/USB-CABLE", Upper.SlavePath());
  }
  std::string At(const std::string& relative) const { return (Folder.Path() / relative).string(); }
};

TEST(SerialPortNames, TheExactSpellingWinsForBareNamesAndPaths) {
  TTwoPorts Ports;
  const std::string Device = Ports.Folder.Path().string();
  const struct {
    std::string Name;
    std::string Expected;
  } Cases[] = {
      {"ttyUSB0", Ports.At("ttyUSB0")},
      {"TTYUSB0", Ports.At("TTYUSB0")},
      {"ttyusb0", Ports.At("TTYUSB0")},  // neither: the smallest name, whatever the listing order
      {Ports.At("serial/by-id/usb-cable"), Ports.At("serial/by-id/usb-cable")},
      {Ports.At("SERIAL/BY-ID/USB-CABLE"), Ports.At("SERIAL/BY-ID/USB-CABLE")},
      {Ports.At("serial/BY-ID/USB-CABLE"), Ports.At("serial/by-id/usb-cable")},
      {Ports.At("SERIAL/by-id/usb-cable"), Ports.At("SERIAL/BY-ID/USB-CABLE")},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ResolveSerialPortName(Case.Name, Device), Case.Expected);
  }
}

TEST(SerialPortNames, NamesAreOnePortWhenTheyReachOneDevice) {
  TTwoPorts Ports;
  const std::string Device = Ports.Folder.Path().string();
  const struct {
    std::string A, B;
    bool Same;
  } Cases[] = {
      {"ttyUSB0", "ttyUSB0", true},
      {"ttyUSB0", "TTYUSB0", false},  // both exist: two ports
      {"TTYUSB0", "ttyusb0", true},   // ttyusb0 stands for TTYUSB0
      {"ttyUSB0", Ports.At("ttyUSB0"), true},
      {"ttyUSB0", Ports.At("serial/by-id/usb-cable"), true},
      {"TTYUSB0", Ports.At("serial/by-id/usb-cable"), false},
      {"COM7", "com7", true},  // neither exists: the names decide
      {"COM7", "COM8", false},
      {"ttyUSB0", "COM7", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.A + " / " + Case.B);
    EXPECT_EQ(SameSerialPort(Case.A, Case.B, Device), Case.Same);
    EXPECT_EQ(SameSerialPort(Case.B, Case.A, Device), Case.Same);
  }
}

TEST(SerialPortNames, AListFindsTheExactSpellingFirst) {
  const std::vector<std::string> Names = {"ttyACM0", "TTYUSB0", "ttyUSB0", "ttyusb0"};
  EXPECT_EQ(PortNameIndex(Names, "ttyUSB0"), 2);
  EXPECT_EQ(PortNameIndex(Names, "ttyusb0"), 3);
  EXPECT_EQ(PortNameIndex(Names, "TTYUSB0"), 1);
  EXPECT_EQ(PortNameIndex(Names, "TtyUsb0"), 1);  // none exact: the first in another case
  EXPECT_EQ(PortNameIndex(Names, "TTYACM0"), 0);
  EXPECT_EQ(PortNameIndex(Names, "ttyUSB1"), -1);
  EXPECT_EQ(PortNameIndex({}, "ttyUSB0"), -1);
}

}  // namespace
