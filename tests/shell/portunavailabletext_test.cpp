/*
 * Checks the two-line message PortUnavailableText builds from an errno value. The first line is
 * the same for every code, and the second gives the reason and the next step. Each ReasonCase row
 * becomes one instance of the parameterised test, named after its Name field.
 */
#include "shell/PortUnavailableText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct ReasonCase {
  const char* Name;
  int ErrorCode;
  const char* SecondLine;
};

// Lets gtest print a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.Name; }

class PortUnavailable : public testing::TestWithParam<ReasonCase> {};

TEST_P(PortUnavailable, KeepsTheFirstLineAndSaysWhyAndWhatToDoOnTheSecond) {
  const ReasonCase& c = GetParam();
  EXPECT_EQ(PortUnavailableText(c.ErrorCode), std::string("Defined COM Port not available\n") + c.SecondLine);
}

// ENOENT and ENODEV expect one shared wording. The EIO row expects the system's own description of
// the error, and code 0 leaves only the advice on the second line.
INSTANTIATE_TEST_SUITE_P(
    Table, PortUnavailable,
    testing::Values(
        ReasonCase{"NoDevice", ENOENT, "No such device. Choose the port in PTT Settings."},
        ReasonCase{"DeviceGone", ENODEV, "No such device. Choose the port in PTT Settings."},
        ReasonCase{"NotASerialPort", ENOTTY, "Not a serial port. Choose the port in PTT Settings."},
        ReasonCase{"NoPermission", EACCES,
                   "Permission denied. Add yourself to the group dialout (sudo adduser $USER dialout) and log in "
                   "again."},
        ReasonCase{"InUse", EBUSY,
                   "In use by another program. Close that program, or choose another port in PTT Settings."},
        ReasonCase{"OtherErrorInTheSystemsWords", EIO, "Input/output error. Choose the port in PTT Settings."},
        ReasonCase{"NoErrorNumber", 0, "Choose the port in PTT Settings."}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return info.param.Name; });

}  // namespace
