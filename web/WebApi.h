#pragma once
// The web API's answers, one request at a time, on the main thread:
//   GET  /                      the page
//   GET  /api/status            the status object
//   GET  /api/history           the last hour of keying
//   GET  /metrics               Prometheus text format
//   POST /api/mute              {"muted":bool}
//   POST /api/threshold         {"threshold":0..100}
//   POST /api/hang              {"hang_ms":0..2000 in 20 ms steps}
//   POST /api/inhibit           {"id":"1..64 characters","ttl_s":1..600}
//   DELETE /api/inhibit/<id>
//   GET  /ws                    the WebSocket (see CheckSocket)
// A successful change answers 200 with the new status object; errors answer
// {"error":"…"}: 400 bad JSON or values, 401 token, 403 refused, 404 unknown
// path or lease, 405 method, 409 all leases taken, 413 body over 4 KiB.

#include <functional>
#include <string>

#include "web/AccessRules.h"
#include "web/InhibitLeases.h"
#include "web/StationStatus.h"
#include "web/WebHost.h"

class TStation;
class TStationControls;

class TWebApi {
 public:
  struct THooks {
    std::function<TStatusExtras()> Extras;
    std::function<void()> Changed;        // the status changed through the API
    std::function<void()> LeasesChanged;  // a lease was taken, refreshed or given up
    std::function<std::int64_t()> NowMs;  // the monotonic clock
  };

  TWebApi(TStation& station, TStationControls& controls, TInhibitLeases& leases, TAccessRules rules, THooks hooks);

  TWebResponse Answer(const TWebRequest& request);
  TWebResponse AcceptSocket(const TWebRequest& request);
  const TAccessRules& Rules() const { return rules_; }

 private:
  TWebResponse Read(const TWebRequest& request);
  TWebResponse Write(const TWebRequest& request);
  TWebResponse Status();

  TStation& station_;
  TStationControls& controls_;
  TInhibitLeases& leases_;
  TAccessRules rules_;
  THooks hooks_;
};

// The page, from the program's resources.
std::string PageHtml();
