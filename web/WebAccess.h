#pragma once
// The station from anywhere: the web page, the API and the WebSocket of
// web/WebApi.h on the address [WEB] LISTEN (or --web) names, and the
// inhibit leases. Nothing of it runs, and its module is not even loaded,
// while the address is empty.
//
// Everything here runs on the main thread and reads the station as the
// window does (atomics and latest values), so no request ever waits on the
// audio or holds it up. The WebSockets get the status object when they open
// and whenever the state changes (at once for the station's events; within
// 100 ms for the rest, such as a threshold moved in the window), and the level
// every 100 ms; the 100 ms clock runs only while a WebSocket is open.

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>

#include "engine/VoxEvents.h"
#include "web/InhibitLeases.h"
#include "web/WebHost.h"

class TStation;
class TStationControls;
class TWebApi;

class TWebAccess final : private TVoxListener, private TWebHost {
 public:
  static constexpr int kLevelMs = 100;

  TWebAccess(TStation& station, TStationControls& controls);
  ~TWebAccess() override;
  TWebAccess(const TWebAccess&) = delete;
  TWebAccess& operator=(const TWebAccess&) = delete;

  // Starts the server [WEB] asks for, or the one at listen when that is not
  // empty. Answers why it did not start, in the user's words; empty when it
  // runs or was not asked for.
  std::string Start(const std::string& listen);
  bool Running() const { return server_ != nullptr; }
  // Where the page is, "http://127.0.0.1:8073/", once it runs.
  const std::string& Url() const { return url_; }

 private:
  TWebResponse Answer(const TWebRequest& request) override;
  TWebResponse AcceptSocket(const TWebRequest& request) override;
  std::string Greeting() override;
  void SocketsChanged(int open) override;
  void VoxEvent(const TVoxEventRecord& record) override;

  void SendStatus();
  void Tick();
  void ApplyLeases();
  std::int64_t NowMs() const;

  TStation& station_;
  TStationControls& controls_;
  TInhibitLeases leases_;
  std::unique_ptr<TWebApi> api_;
  std::unique_ptr<TWebServer> server_;
  std::string url_;
  QElapsedTimer uptime_;
  QTimer levelClock_;
  QTimer leaseClock_;
  std::string stateSent_;
  std::uint64_t outputFailures_ = 0;
  int sockets_ = 0;
};
