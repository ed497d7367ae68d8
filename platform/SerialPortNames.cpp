#include "platform/SerialPortNames.h"

#include "platform/PathIgnoringCase.h"
#include "platform/TextCase.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

bool IsCharacterDevice(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The entry of Folder named Name: the exact spelling if it exists, else the first
// (in sorted order, so the choice is stable) whose name matches ignoring case.
template <typename Accept>
fs::path FindEntry(const fs::path& folder, const std::string& name, Accept accept) {
  std::error_code ec;
  if (fs::path exact = folder / name; fs::exists(fs::symlink_status(exact, ec)) && accept(exact)) return exact;
  std::vector<fs::path> matches;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (SameTextIgnoringCase(entry.path().filename().string(), name) && accept(entry.path()))
      matches.push_back(entry.path());
  if (matches.empty()) return {};
  return *std::min_element(matches.begin(), matches.end());
}

// A path resolved part by part without regard to case; empty when nothing exists there.
std::string ResolvePath(const std::string& name) {
  const std::string resolved = ResolvePathIgnoringCase("", name);
  std::error_code ec;
  return fs::exists(fs::symlink_status(resolved, ec)) ? resolved : std::string();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// serial_core gives each UART slot a "type" attribute; 0 means no UART was found
// there, as in the legacy 8250 slots the kernel reserves on every PC.
bool IsEmptyUartSlot(const fs::path& ttyEntry) {
  std::ifstream typeFile(ttyEntry / "type");
  std::string type;
  return typeFile && std::getline(typeFile, type) && Trimmed(type) == "0";
}

// "ttyUSB2" before "ttyUSB10": the stem alphabetically, then the trailing number.
bool NaturalLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    const std::string number = s.substr(digits);
    return std::make_tuple(s.substr(0, digits), number.size(), number);
  };
  return split(a) < split(b);
}

}  // namespace

std::string ResolveSerialPortName(const std::string& name, const std::string& deviceFolder) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ResolvePath(name);
  return FindEntry(deviceFolder, name, IsCharacterDevice).string();
}

bool SameSerialPort(const std::string& a, const std::string& b, const std::string& deviceFolder) {
  const std::string deviceA = ResolveSerialPortName(a, deviceFolder);
  const std::string deviceB = ResolveSerialPortName(b, deviceFolder);
  struct stat infoA {};
  struct stat infoB {};
  if (deviceA.empty() || deviceB.empty() || ::stat(deviceA.c_str(), &infoA) != 0 ||
      ::stat(deviceB.c_str(), &infoB) != 0)
    return SameTextIgnoringCase(a, b);
  if (S_ISCHR(infoA.st_mode) && S_ISCHR(infoB.st_mode)) return infoA.st_rdev == infoB.st_rdev;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

int PortNameIndex(const std::vector<std::string>& names, const std::string& name) {
  if (const auto exact = std::find(names.begin(), names.end(), name); exact != names.end())
    return static_cast<int>(exact - names.begin());
  for (size_t i = 0; i < names.size(); ++i)
    if (SameTextIgnoringCase(names[i], name)) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> EnumerateSerialPorts(const std::string& root) {
  std::vector<std::string> ttys;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(root) / "sys/class/tty", ec)) {
    std::error_code deviceEc;
    if (fs::exists(entry.path() / "device", deviceEc) && !IsEmptyUartSlot(entry.path()))
      ttys.push_back(entry.path().filename().string());
  }
  std::sort(ttys.begin(), ttys.end(), NaturalLess);

  std::vector<std::string> stableNames;
  for (const auto& entry : fs::directory_iterator(fs::path(root) / "dev/serial/by-id", ec))
    stableNames.push_back("/dev/serial/by-id/" + entry.path().filename().string());
  std::sort(stableNames.begin(), stableNames.end());

  ttys.insert(ttys.end(), stableNames.begin(), stableNames.end());
  return ttys;
}
