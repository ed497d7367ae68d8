#pragma once
// Keying a rig over CAT through Hamlib. Every Hamlib call runs on the link's
// own worker thread (see CatLink.h): SetKeyed() only posts the wish, and the
// state says kKeyed once the rig has accepted PTT on. A rig that takes longer
// than two seconds to answer shows as kUnavailable with "CAT not responding";
// the worker reconnects by itself and drives the newest wish once the rig
// answers again.
//
// While keyed, PTT on is sent again every second and read back where the rig
// can tell, so a rig that lost it (a restarted rigctld reads PTT off) is found
// out, connected again and keyed again; while idle the rig's PTT is only read,
// once a second, to find a lost connection before the next key needs it.

#include <memory>
#include <string>

#include "engine/KeyingOutput.h"

class TCatLink;

class TCatOutput : public TKeyingOutput {
 public:
  // model: Hamlib's rig model number (rigctl -l); port: the serial device, or
  // "host:port" for model 2 (NET rigctl, a rigctld server); rate: the serial
  // speed in Bd, 0 for the rig's own default.
  TCatOutput(int model, std::string port, int rate);
  ~TCatOutput() override;
  TCatOutput(const TCatOutput&) = delete;
  TCatOutput& operator=(const TCatOutput&) = delete;

  // Starts the worker and waits up to two seconds for the rig: throws when it
  // refused by then (the worker keeps trying), returns when it is open and
  // idle or still has not answered (then State() and Failure() tell).
  void Open() override;
  // PTT off, then closed; waits a bounded time for the worker (see .cpp).
  void Close() noexcept override;
  void SetKeyed(bool keyed) noexcept override;
  TState State() const override;
  std::string Failure() const override;
  // The worker reconnects by itself; this only cuts its pause short.
  void Retry() noexcept override;
  std::string Describe() const override;

 private:
  const std::shared_ptr<TCatLink> link_;
  const std::string port_;
  const int rate_;
};
