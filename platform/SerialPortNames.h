#pragma once
// Finding serial ports by name without opening any of them.

#include <string>
#include <vector>

// The device path a configured port name stands for, or "" when there is none.
// Letter case is ignored, since the configuration upper-cases names and Linux device
// names are mostly lower case: a bare name ("TTYUSB0") is looked up among the
// character devices of DeviceFolder, a path ("/DEV/SERIAL/BY-ID/USB-...") component
// by component. The exact spelling wins over another case, for the name and for every
// component. Only directories are listed and entries stat'ed; nothing is opened.
std::string ResolveSerialPortName(const std::string& name, const std::string& deviceFolder = "/dev");

// Whether two port names stand for one port. When both resolve, they are one port
// exactly when they reach the same device ("ttyUSB0", "/dev/ttyUSB0" and its by-id
// link are one; "ttyUSB0" and "TTYUSB0" are two when both exist); otherwise the
// names compare without regard to case. Stats the devices; nothing is opened.
bool SameSerialPort(const std::string& a, const std::string& b, const std::string& deviceFolder = "/dev");

// The position of Name in Names: its exact spelling, else the first name that
// differs from it only in letter case; -1 when there is neither.
int PortNameIndex(const std::vector<std::string>& names, const std::string& name);

// The serial ports the system reports: the bare names of the /sys/class/tty entries
// backed by a device (less the UART slots the kernel probed and found empty), then the
// stable /dev/serial/by-id links as full paths. Root stands for "/" (tests pass a fake
// tree). Reads sysfs attributes only; no port is opened.
std::vector<std::string> EnumerateSerialPorts(const std::string& root = "/");
