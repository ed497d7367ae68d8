/*
 * Turns each request into a response. Answer refuses oversized bodies, then routes POST and DELETE
 * to Write and every other method to Read. Both test the path and the method before the access
 * rules, so an unknown path gets 404 and a wrong method 405 before any token is looked at. Write
 * then checks the JSON body and changes the station through TStationControls or the leases. It
 * calls the hooks so the host can push the new status, and answers with the status object.
 */
#include "web/WebApi.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "station/Station.h"
#include "web/StationControls.h"

namespace {

constexpr const char* kJson = "application/json";

// Every JSON answer carries no-store, so the station's state is not cached.
const std::vector<std::pair<std::string, std::string>> kNoStore = {{"Cache-Control", "no-store"}};

TWebResponse Json(int status, std::string body) { return {status, kJson, std::move(body), kNoStore}; }

TWebResponse Error(int status, const std::string& message) {
  // Building the message through Qt's JSON escapes any quotes or control characters in it.
  return Json(status, QJsonDocument(QJsonObject{{"error", QString::fromStdString(message)}})
                          .toJson(QJsonDocument::Compact)
                          .toStdString());
}

TWebResponse Refused(const TRefusal& refusal) {
  TWebResponse response = Error(refusal.Status, refusal.Message);
  // A 401 names Bearer as the scheme the client should use.
  if (refusal.Status == 401) response.Headers.emplace_back("WWW-Authenticate", "Bearer");
  return response;
}

bool IsWriteMethod(const std::string& method) { return method == "POST" || method == "DELETE"; }

// A whole number within [low, high] from a JSON value, or nothing.
std::optional<int> WholeIn(const QJsonValue& value, int low, int high) {
  // Only JSON numbers pass. Example: 50.0 becomes 50, 50.5 fails the floor test, 101 falls out of
  // range, and the string "50" or a boolean is refused.
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (number != std::floor(number) || number < low || number > high) return std::nullopt;
  return int(number);
}

constexpr const char* kInhibitPrefix = "/api/inhibit/";

}  // namespace

std::string PageHtml() {
  QFile page(":/web/index.html");
  // When the resource cannot be opened, the page is answered with an empty body.
  return page.open(QIODevice::ReadOnly) ? page.readAll().toStdString() : std::string();
}

TWebApi::TWebApi(TStation& station, TStationControls& controls, TInhibitLeases& leases, TAccessRules rules,
                 THooks hooks)
    : station_(station), controls_(controls), leases_(leases), rules_(std::move(rules)), hooks_(std::move(hooks)) {}

TWebResponse TWebApi::Answer(const TWebRequest& request) {
  // Tested before the path or the method, so a large body is refused unread.
  if (request.Body.size() > kMaxRequestBody) return Error(413, "The body is larger than 4 KiB");
  return IsWriteMethod(request.Method) ? Write(request) : Read(request);
}

TWebResponse TWebApi::Status() { return Json(200, StatusJson(station_, hooks_.Extras())); }

TWebResponse TWebApi::Read(const TWebRequest& request) {
  const std::string& path = request.Path;
  // The write-only paths count as known, so a GET on them gets 405 rather than 404.
  const bool known = path == "/" || path == "/api/status" || path == "/api/history" || path == "/metrics" ||
                     path == "/ws" || path == "/api/mute" || path == "/api/threshold" || path == "/api/hang" ||
                     path == "/api/inhibit" || path.starts_with(kInhibitPrefix);
  if (!known) return Error(404, "No such path: " + path);
  // Methods other than GET, POST and DELETE, such as PUT, land here.
  if (request.Method != "GET") return Error(405, request.Method + " is not answered here");
  if (path == "/") {
    // The page itself holds nothing of the station: it asks for the token where one is needed.
    return {200,
            "text/html; charset=utf-8",
            PageHtml(),
            {{"Cache-Control", "no-store"},
             {"Content-Security-Policy",
              "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'; "
              "img-src data:; frame-ancestors 'none'"},
             {"X-Frame-Options", "DENY"},
             {"Referrer-Policy", "no-referrer"}}};
  }
  if (path != "/api/status" && path != "/api/history" && path != "/metrics" && path != "/ws")
    return Error(405, "GET is not answered here");
  // The token is checked only once the path is known to be readable.
  if (TRefusal refusal = CheckRead(request, rules_)) return Refused(refusal);
  if (path == "/api/status") return Status();
  if (path == "/api/history") return Json(200, HistoryJson(station_));
  if (path == "/metrics")
    return {200, "text/plain; version=0.0.4; charset=utf-8", MetricsText(station_, hooks_.Extras()), kNoStore};
  // Only a plain GET of /ws reaches this line; opening the socket goes through AcceptSocket.
  return Error(400, "/ws is a WebSocket: open it as one");
}

TWebResponse TWebApi::Write(const TWebRequest& request) {
  const std::string& path = request.Path;
  const bool post = request.Method == "POST";
  const bool lease = path.starts_with(kInhibitPrefix);
  if (path != "/api/mute" && path != "/api/threshold" && path != "/api/hang" && path != "/api/inhibit" && !lease) {
    const bool readPath =
        path == "/" || path == "/api/status" || path == "/api/history" || path == "/metrics" || path == "/ws";
    // A write to a read-only path gets 405, and a write to an unknown path gets 404.
    return readPath ? Error(405, request.Method + " is not answered here") : Error(404, "No such path: " + path);
  }
  // POST suits the named paths and DELETE only /api/inhibit/<id>. So DELETE on /api/mute and POST
  // on /api/inhibit/x both get 405 here.
  if (post == lease) return Error(405, request.Method + " is not answered here");
  if (TRefusal refusal = CheckWrite(request, rules_)) return Refused(refusal);

  if (lease) {
    // The id comes from the path still percent-encoded: /api/inhibit/a%20b gives up the lease "a
    // b", and a '+' stays a '+'.
    const std::string id = PercentDecoded(path.substr(std::string_view(kInhibitPrefix).size()));
    if (!leases_.Give(id)) return Error(404, "No lease of that id");
    // LeasesChanged recomputes the inhibit from the remaining leases; Changed is not called on
    // this path.
    hooks_.LeasesChanged();
    return Status();
  }

  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.Body), &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return Error(400, "Bad JSON: " + parseError.errorString().toStdString());
  if (!document.isObject()) return Error(400, "Send a JSON object");
  const QJsonObject body = document.object();

  if (path == "/api/mute") {
    if (!body["muted"].isBool()) return Error(400, "\"muted\" must be true or false");
    controls_.SetMuted(body["muted"].toBool());
  } else if (path == "/api/threshold") {
    const std::optional<int> threshold = WholeIn(body["threshold"], 0, 100);
    if (!threshold) return Error(400, "\"threshold\" must be a whole number from 0 to 100");
    controls_.SetThreshold(*threshold);
  } else if (path == "/api/hang") {
    const std::optional<int> hang = WholeIn(body["hang_ms"], 0, 2000);
    if (!hang || *hang % 20 != 0) return Error(400, "\"hang_ms\" must be from 0 to 2000 in steps of 20");
    controls_.SetHangDelay(*hang / 20);
  } else {
    const QJsonValue id = body["id"];
    // Counts code points, not bytes or UTF-16 units. A value that is not a string counts as 0 and
    // is refused.
    const qsizetype characters = id.isString() ? id.toString().toUcs4().size() : 0;
    if (characters < 1 || characters > qsizetype(TInhibitLeases::kMostIdCharacters))
      return Error(400, "\"id\" must be a string of 1 to 64 characters");
    const std::optional<int> ttl = WholeIn(body["ttl_s"], 1, TInhibitLeases::kMostSeconds);
    if (!ttl) return Error(400, "\"ttl_s\" must be a whole number of seconds from 1 to 600");
    // Refreshing an id that is already held never returns kFull.
    if (leases_.Take(id.toString().toStdString(), *ttl, hooks_.NowMs()) == TInhibitLeases::TTake::kFull)
      return Error(409, "32 leases are held already");
    hooks_.LeasesChanged();
  }
  // Runs after every successful POST, lease takes included, and after the lease hook where there
  // was one.
  hooks_.Changed();
  return Status();
}

TWebResponse TWebApi::AcceptSocket(const TWebRequest& request) {
  if (request.Path != "/ws") return Error(404, "No such path: " + request.Path);
  if (TRefusal refusal = CheckSocket(request, rules_)) return Refused(refusal);
  // A 101 with nothing else lets the module finish the upgrade.
  return {101, {}, {}, {}};
}
