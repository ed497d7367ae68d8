// The lamp while the VOX keys: green only when the output says it keys.
#include <gtest/gtest.h>

#include "engine/Spectrum.h"
#include "ptt/NoOutput.h"
#include "shell/LedLooks.h"
#include "support/VoxRig.h"

namespace {

const TFFTBlock kLoud = TVoxRig::Tone(9, 1.0f);

// An output that takes the wish now and reports it later, as a rig over CAT does.
class TLaggingOutput final : public TKeyingOutput {
 public:
  void Open() override {}
  void Close() noexcept override {}
  void SetKeyed(bool keyed) noexcept override { Wanted = keyed; }
  TState State() const override { return StateNow; }
  std::string Failure() const override { return {}; }
  void Retry() noexcept override {}
  std::string Describe() const override { return "lagging"; }
  bool Wanted = false;
  TState StateNow = TState::kIdle;
};

TEST(LedLook, GreenOnlyWhileTheOutputKeys) {
  TNoOutput none;
  TLaggingOutput lagging;
  const struct {
    const char* Name;
    TKeyingOutput* Output;  // nullptr: the rig's recording port
    bool PortConnected;
    TLampLook Look;
  } cases[] = {
      {"serial port keys", nullptr, true, kKeyedLook},
      {"serial port not open", nullptr, false, kUnavailableLook},
      {"watch only", &none, true, kUnavailableLook},
      {"rig has not taken PTT yet", &lagging, true, kUnavailableLook},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TVoxRig rig(c.Output);
    rig.Port.IsConnected = c.PortConnected;
    rig.Ticks(5, kLoud);
    ASSERT_TRUE(rig.Vox.Keyed());
    EXPECT_TRUE(rig.LED.On());
    EXPECT_EQ(rig.LED.Color1(), c.Look.Color1);
    EXPECT_EQ(rig.LED.Color2(), c.Look.Color2);
  }
}

TEST(LedLook, TurnsGreenOnTheTickTheRigTakesPtt) {
  TLaggingOutput lagging;
  TVoxRig rig(&lagging);
  rig.Ticks(5, kLoud);
  ASSERT_TRUE(lagging.Wanted);
  EXPECT_EQ(rig.LED.Color1(), kUnavailableLook.Color1);
  lagging.StateNow = TKeyingOutput::TState::kKeyed;
  rig.Ticks(1, kLoud);
  EXPECT_EQ(rig.LED.Color1(), kKeyedLook.Color1);
}

}  // namespace
