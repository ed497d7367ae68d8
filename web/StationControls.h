#pragma once
// What the web API changes in the running VOX, through the front end that
// shows it: the window moves its own track bars and mute button (which tell
// the station, and are saved at exit as always); the service tells the
// station directly.

class TStation;

class TStationControls {
 public:
  virtual ~TStationControls() = default;
  // 0..100, saved as GAIN; with the speech detector the margin in dB, saved as MARGIN.
  virtual void SetThreshold(int threshold) = 0;
  virtual void SetHangDelay(int position) = 0;  // 20 ms steps, 0..100, saved as DELAY
  virtual void SetMuted(bool muted) = 0;        // not saved
};

// The service's: the station itself.
class TDirectControls final : public TStationControls {
 public:
  explicit TDirectControls(TStation& station) : station_(station) {}
  void SetThreshold(int threshold) override;
  void SetHangDelay(int position) override;
  void SetMuted(bool muted) override;

 private:
  TStation& station_;
};
