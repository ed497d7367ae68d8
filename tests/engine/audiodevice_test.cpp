/*
 * Checks how a stored audio input setting maps to a device. A value "KIND:name" parses into a kind
 * and a name and writes back unchanged, so parsing the written value gives the same device. The
 * settings test reads and writes that value in an INI file's AUDIO section under DEVICE. The list
 * tests check the enumerated choices and how they are laid out as text lines.
 */
#include <gtest/gtest.h>

#include "audio/AudioDeviceList.h"
#include "engine/AudioDevice.h"
#include "platform/IniFile.h"
#include "station/StationSettings.h"
#include "support/ScratchFolder.h"

namespace {

using TKind = TAudioDevice::TKind;

// One value as it appears in a setting, paired with the device it must parse to; a
// value-initialised Device is what "DEFAULT" parses to.
struct TParseCase {
  const char* Value;
  TAudioDevice Device;
};

class AudioDeviceParseTest : public testing::TestWithParam<TParseCase> {};

TEST_P(AudioDeviceParseTest, ValueNamesTheDeviceAndIsWrittenBackAsWritten) {
  const TParseCase& c = GetParam();
  const TAudioDevice device = ParseAudioDevice(c.Value);
  EXPECT_EQ(device.Kind, c.Device.Kind) << c.Value;
  EXPECT_EQ(device.Name, c.Device.Name) << c.Value;
  // An empty value parses to the default device, which writes back as "DEFAULT" rather than as the
  // empty string; every other value must come back exactly as given.
  const std::string written = std::string(c.Value).empty() ? "DEFAULT" : c.Value;
  EXPECT_EQ(AudioDeviceValue(device), written);
  // Unknown devices keep the whole value as their name, so they survive this round trip too.
  EXPECT_EQ(ParseAudioDevice(AudioDeviceValue(device)), device);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AudioDeviceParseTest,
    testing::Values(TParseCase{"DEFAULT", {}}, TParseCase{"", {}},
                    TParseCase{"ALSA:plughw:CARD=Device,DEV=0", {TKind::Alsa, "plughw:CARD=Device,DEV=0"}},
                    TParseCase{"ALSA:dsnoop:CARD=Device", {TKind::Alsa, "dsnoop:CARD=Device"}},
                    TParseCase{"PULSE:radio.monitor", {TKind::Pulse, "radio.monitor"}},
                    TParseCase{"PULSE:alsa_input.usb-Burr-Brown_USB_Audio_CODEC-00.analog-stereo",
                               {TKind::Pulse, "alsa_input.usb-Burr-Brown_USB_Audio_CODEC-00.analog-stereo"}},
                    // Case-sensitive: names keep their letters, other spellings of a kind name none.
                    TParseCase{"PULSE:Radio.Monitor", {TKind::Pulse, "Radio.Monitor"}},
                    TParseCase{"pulse:radio.monitor", {TKind::Unknown, "pulse:radio.monitor"}},
                    TParseCase{"default", {TKind::Unknown, "default"}},
                    // A kind without a name, or a bare ALSA string, names nothing either.
                    TParseCase{"ALSA:", {TKind::Unknown, "ALSA:"}}, TParseCase{"PULSE:", {TKind::Unknown, "PULSE:"}},
                    TParseCase{"hw:1", {TKind::Unknown, "hw:1"}}));

TEST(AudioDeviceSettingsTest, ReadsSectionAudioKeyDeviceAndWritesItBack) {
  TScratchFolder folder;
  const std::string path = folder / "TALMO.INI";
  TIniFile ini(path);
  // Before the file exists, the read answers the default device.
  EXPECT_EQ(ReadAudioDevice(ini), TAudioDevice{}) << "no file";

  // The DEVICE under SETTINGS is ignored, while the lower-case section name, the spaces around key
  // and value, and the single quotes are accepted: the expected device is the audio section's,
  // quotes stripped.
  PutFileText(path, "[SETTINGS]\r\nDEVICE=PULSE:elsewhere\r\n[audio]\r\n device = 'PULSE:radio.monitor' \r\n");
  const TAudioDevice device = ReadAudioDevice(ini);
  EXPECT_EQ(device, (TAudioDevice{TKind::Pulse, "radio.monitor"}));

  const TIniEntry setting = AudioDeviceSetting({TKind::Alsa, "plughw:CARD=Device,DEV=0"});
  EXPECT_EQ(setting, (TIniEntry{"AUDIO", "DEVICE", "ALSA:plughw:CARD=Device,DEV=0"}));
  // Written through the same INI object, the entry is seen by the next read at once.
  ini.WriteString(setting.Section, setting.Ident, setting.Value);
  EXPECT_EQ(ReadAudioDevice(ini), (TAudioDevice{TKind::Alsa, "plughw:CARD=Device,DEV=0"}));
  EXPECT_EQ(AudioDeviceSetting({}).Value, "DEFAULT");
}

TEST(AudioDeviceListTest, LinesStartWithTheValueAndAlignTheDescriptions) {
  const std::vector<std::string> lines = AudioDeviceListLines(
      {{"DEFAULT", "The system's default input"}, {"PULSE:radio.monitor", "Monitor of Radio"}, {"ALSA:x", ""}});
  // Descriptions start two spaces past the longest value (19 characters here, so column 21); a
  // choice without a description gives its bare value, unpadded.
  EXPECT_EQ(lines, (std::vector<std::string>{"DEFAULT              The system's default input",
                                             "PULSE:radio.monitor  Monitor of Radio", "ALSA:x"}));
}

TEST(AudioDeviceListTest, DefaultComesFirstAndEveryValueParsesToAKnownKind) {
  // Lists the devices of the machine running the test, so only properties holding for any list are
  // checked.
  const std::vector<TAudioDeviceChoice> choices = ListAudioDevices();
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.front().Value, "DEFAULT");
  for (const auto& choice : choices) {
    EXPECT_NE(ParseAudioDevice(choice.Value).Kind, TKind::Unknown) << choice.Value;
    EXPECT_EQ(AudioDeviceValue(ParseAudioDevice(choice.Value)), choice.Value);
  }
}

}  // namespace
