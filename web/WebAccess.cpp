/*
 * Ties the loaded web server to the station on the main thread. Start builds the API and the
 * server and registers for station events. The server then calls back through the host methods,
 * and two timers drive the periodic level push and the lease expiry. stateSent_ holds the key of
 * the last status sent, so a tick resends the status only when something other than the level and
 * the clocks has changed.
 */
#include "web/WebAccess.h"

#include <stdexcept>

#include "engine/Clock.h"
#include "settings/WebSettings.h"
#include "station/Station.h"
#include "web/WebApi.h"
#include "web/WebModuleLoader.h"

// The level timer repeats every 100 ms but is started only by SocketsChanged. The lease timer
// fires once and is armed again by ApplyLeases for the next expiry.
TWebAccess::TWebAccess(TStation& station, TStationControls& controls) : station_(station), controls_(controls) {
  uptime_.start();
  levelClock_.setInterval(kLevelMs);
  levelClock_.callOnTimeout([this] { Tick(); });
  leaseClock_.setSingleShot(true);
  leaseClock_.callOnTimeout([this] { ApplyLeases(); });
}

TWebAccess::~TWebAccess() {
  // The listener was registered only when a server was made, so it is removed only then.
  if (server_) station_.RemoveListener(*this);
  server_.reset();
}

std::string TWebAccess::Start(const std::string& listen) {
  TWebSettings settings = station_.Settings().Web;
  if (!listen.empty()) settings.Listen = listen;
  // With no address from either the settings or the argument, nothing starts and no error is
  // returned.
  if (settings.Listen.empty()) return {};
  if (std::string refusal = WebRefusal(settings); !refusal.empty()) return refusal;
  const TListenAddress address = *ParseListenAddress(settings.Listen);

  TWebApi::THooks hooks;
  hooks.Extras = [this] { return TStatusExtras{uptime_.elapsed() / 1000, outputFailures_}; };
  hooks.Changed = [this] { SendStatus(); };
  hooks.LeasesChanged = [this] { ApplyLeases(); };
  hooks.NowMs = [this] { return NowMs(); };
  // Reads need the token whenever the address is not loopback.
  api_ = std::make_unique<TWebApi>(station_, controls_, leases_, TAccessRules{settings.Token, !address.Loopback},
                                   std::move(hooks));
  // MakeWebServer throws when the module cannot be found or loaded; its message becomes the
  // returned reason.
  try {
    server_ = MakeWebServer(*this);
  } catch (const std::exception& error) {
    return std::string("Web server not started: ") + error.what();
  }
  std::string error;
  if (!server_->Listen(address.Host, address.Port, error)) {
    server_.reset();
    return "Web server not started: cannot listen on " + settings.Listen + ": " + error;
  }
  const bool v6 = address.Host.find(':') != std::string::npos;
  url_ = "http://" + (v6 ? "[" + address.Host + "]" : address.Host) + ":" + std::to_string(address.Port) + "/";
  // A failure already told at start-up is one too.
  outputFailures_ = station_.Keying().OutputFailed() ? 1 : 0;
  // Registered last, so station events reach SendStatus only once the server exists.
  station_.AddListener(*this);
  return {};
}

TWebResponse TWebAccess::Answer(const TWebRequest& request) { return api_->Answer(request); }

TWebResponse TWebAccess::AcceptSocket(const TWebRequest& request) { return api_->AcceptSocket(request); }

std::string TWebAccess::Greeting() {
  // Recording the key here keeps the next tick from resending the status this socket is greeted
  // with.
  stateSent_ = StateKey(station_);
  return StatusJson(station_, {uptime_.elapsed() / 1000, outputFailures_});
}

void TWebAccess::SocketsChanged(int open) {
  sockets_ = open;
  // Started by the first socket and stopped when the last one closes.
  if (open > 0 && !levelClock_.isActive()) levelClock_.start();
  if (open == 0) levelClock_.stop();
}

void TWebAccess::VoxEvent(const TVoxEventRecord& record) {
  if (record.Event == TVoxEvent::kOutputFailed) ++outputFailures_;
  SendStatus();
}

void TWebAccess::SendStatus() {
  if (sockets_ == 0) return;
  stateSent_ = StateKey(station_);
  server_->Send(StatusJson(station_, {uptime_.elapsed() / 1000, outputFailures_}));
}

void TWebAccess::Tick() {
  // A state change since the last send pushes the full status ahead of the level.
  if (StateKey(station_) != stateSent_) SendStatus();
  server_->Send(LevelJson(station_));
}

void TWebAccess::ApplyLeases() {
  const std::int64_t now = NowMs();
  const bool wasInhibited = station_.Core().Inhibited();
  leases_.Expire(now);
  station_.Core().SetInhibited(leases_.Any());
  if (const std::optional<std::int64_t> next = leases_.NextExpiry())
    leaseClock_.start(int(std::max<std::int64_t>(*next - now, 0)));
  else
    leaseClock_.stop();
  // The status is pushed only when the inhibit turns on or off, not on every lease refresh.
  if (wasInhibited != leases_.Any()) SendStatus();
}

std::int64_t TWebAccess::NowMs() const { return MonotonicNs() / 1'000'000; }
