/*
 * Gathers every sound input and output a person can pick, as value and description pairs: the ALSA
 * cards are walked card by card and device by device through their control interface, and the
 * sound server's sources and sinks come from AudioDevicePulse under a two-second limit.
 * ListAudioDevices and ListAudioOutputs put their fixed entries first and then append the ALSA
 * choices and the server's choices in that order. AudioDeviceListLines turns any such list into
 * aligned text lines.
 */
#include "audio/AudioDeviceList.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

#include "audio/AudioDevicePulse.h"
#include "engine/AudioDevice.h"

namespace {

// Long enough for a busy server, short enough that a hung one is not waited for.
constexpr std::chrono::milliseconds kListLimit{2000};

struct TCloseControl {
  void operator()(snd_ctl_t* control) const { snd_ctl_close(control); }
};
struct TFreeCardInfo {
  void operator()(snd_ctl_card_info_t* info) const { snd_ctl_card_info_free(info); }
};
struct TFreePcmInfo {
  void operator()(snd_pcm_info_t* info) const { snd_pcm_info_free(info); }
};

// Adds one choice per device of the card that supports the given direction. Any failure to open
// the card or to get its information leaves choices as it was for this card; the owners below free
// whatever was already allocated.
void AddCardChoices(int card, snd_pcm_stream_t stream, std::vector<TAudioDeviceChoice>& choices) {
  snd_ctl_t* opened = nullptr;
  if (snd_ctl_open(&opened, ("hw:" + std::to_string(card)).c_str(), 0) < 0) return;
  std::unique_ptr<snd_ctl_t, TCloseControl> control(opened);
  snd_ctl_card_info_t* cardInfo = nullptr;
  snd_pcm_info_t* pcmInfo = nullptr;
  if (snd_ctl_card_info_malloc(&cardInfo) < 0) return;
  std::unique_ptr<snd_ctl_card_info_t, TFreeCardInfo> cardInfoOwner(cardInfo);
  if (snd_pcm_info_malloc(&pcmInfo) < 0) return;
  std::unique_ptr<snd_pcm_info_t, TFreePcmInfo> pcmInfoOwner(pcmInfo);
  if (snd_ctl_card_info(opened, cardInfo) < 0) return;

  // The card id, not its number, names it: numbers change with the order the
  // cards are found at boot.
  const std::string id = snd_ctl_card_info_get_id(cardInfo);
  const std::string cardName = snd_ctl_card_info_get_name(cardInfo);
  // Starting from -1 yields the card's first device; the walk ends when the call fails or reports
  // -1 for no more devices.
  for (int device = -1; snd_ctl_pcm_next_device(opened, &device) >= 0 && device >= 0;) {
    snd_pcm_info_set_device(pcmInfo, unsigned(device));
    snd_pcm_info_set_subdevice(pcmInfo, 0);
    snd_pcm_info_set_stream(pcmInfo, stream);
    // A device that cannot work in this direction (a playback-only device when listing capture,
    // for instance) fails here and is skipped.
    if (snd_ctl_pcm_info(opened, pcmInfo) < 0) continue;  // not this way
    choices.push_back(
        {AudioDeviceValue({TAudioDevice::TKind::Alsa, "plughw:CARD=" + id + ",DEV=" + std::to_string(device)}),
         cardName + ": " + snd_pcm_info_get_name(pcmInfo)});
  }
}

}  // namespace

std::vector<TAudioDeviceChoice> AlsaCaptureChoices() {
  std::vector<TAudioDeviceChoice> choices;
  // As with the devices, -1 asks for the first card, and the walk stops once snd_card_next reports
  // -1 or fails.
  for (int card = -1; snd_card_next(&card) >= 0 && card >= 0;) AddCardChoices(card, SND_PCM_STREAM_CAPTURE, choices);
  return choices;
}

std::vector<TAudioDeviceChoice> AlsaPlaybackChoices() {
  std::vector<TAudioDeviceChoice> choices;
  for (int card = -1; snd_card_next(&card) >= 0 && card >= 0;) AddCardChoices(card, SND_PCM_STREAM_PLAYBACK, choices);
  return choices;
}

std::vector<TAudioDeviceChoice> PulseSinkChoices() {
  std::vector<TAudioDeviceChoice> choices;
  // No answer from the server within the limit gives no sinks, not an error: the list simply holds
  // the ALSA choices alone.
  for (const TPulseSource& sink : PulseSinks(kListLimit).value_or(std::vector<TPulseSource>{}))
    choices.push_back({AudioDeviceValue({TAudioDevice::TKind::Pulse, sink.Name}), sink.Description});
  return choices;
}

std::vector<TAudioDeviceChoice> ListAudioOutputs() {
  std::vector<TAudioDeviceChoice> choices{{AudioOutputValue(std::nullopt), "none: the program only listens"},
                                          {AudioOutputValue(TAudioDevice{}), "the system's default output"}};
  for (auto part : {AlsaPlaybackChoices(), PulseSinkChoices()}) choices.insert(choices.end(), part.begin(), part.end());
  return choices;
}

std::vector<TAudioDeviceChoice> PulseSourceChoices() {
  std::vector<TAudioDeviceChoice> choices;
  for (const TPulseSource& source : PulseSources(kListLimit).value_or(std::vector<TPulseSource>{}))
    choices.push_back({AudioDeviceValue({TAudioDevice::TKind::Pulse, source.Name}), source.Description});
  return choices;
}

std::vector<TAudioDeviceChoice> ListAudioDevices() {
  std::vector<TAudioDeviceChoice> choices{{AudioDeviceValue({}), "The system's default input"}};
  for (auto part : {AlsaCaptureChoices(), PulseSourceChoices()})
    choices.insert(choices.end(), part.begin(), part.end());
  return choices;
}

// Takes the widest value for the column width. For values of 7 and 12 characters, the first gets 7
// spaces and the second 2 before its description, so each description starts in the same column,
// at least two spaces after its value.
std::vector<std::string> AudioDeviceListLines(const std::vector<TAudioDeviceChoice>& choices,
                                              const std::string& prefix) {
  std::size_t width = 0;
  for (const auto& choice : choices) width = std::max(width, choice.Value.size());
  std::vector<std::string> lines;
  for (const auto& choice : choices) {
    std::string line = prefix + choice.Value;
    // A choice with no description gets neither padding nor trailing spaces.
    if (!choice.Description.empty()) line += std::string(width - choice.Value.size() + 2, ' ') + choice.Description;
    lines.push_back(std::move(line));
  }
  return lines;
}
