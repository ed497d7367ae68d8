#pragma once
// Who may read and who may change the station through the web API.
//  - Writes (every POST and DELETE) need "Authorization: Bearer <TOKEN>";
//    with no TOKEN set the API is read-only, or any web page the operator
//    opens could set the threshold to 0 through the loopback address.
//  - Writes also need "Content-Type: application/json" (a plain form post
//    cannot send it) and, when the browser sends an Origin, the origin the
//    server itself was reached by (the Host header).
//  - Reads need the token when the server listens off this computer. A token
//    that is sent must be right, where one is set, even when none is needed.
//  - The WebSocket takes the token as ?token=, since browsers cannot set
//    headers there, and the same Origin rule.
// A missing or wrong token is 401; the rest 403.

#include <optional>
#include <string>
#include <string_view>

#include "web/WebHost.h"

struct TAccessRules {
  std::string Token;            // empty: read-only
  bool ReadsNeedToken = false;  // listening on an address others can reach
};

struct TRefusal {
  int Status = 0;  // 0: allowed
  std::string Message;
  explicit operator bool() const { return Status != 0; }
};

TRefusal CheckRead(const TWebRequest& request, const TAccessRules& rules);
TRefusal CheckWrite(const TWebRequest& request, const TAccessRules& rules);
TRefusal CheckSocket(const TWebRequest& request, const TAccessRules& rules);

// The token of "Authorization: Bearer <token>", if one was sent.
std::optional<std::string> BearerToken(const TWebRequest& request);
// Compares in a time that does not depend on where the two differ.
bool SameSecret(std::string_view given, std::string_view secret);
// Whether an Origin ("http://host:port") names the authority in Host ("host:port").
bool OriginMatchesHost(std::string_view origin, std::string_view host);
// Percent-decoding ('+' stays a '+').
std::string PercentDecoded(std::string_view text);
// A query parameter's value, decoded; nothing when it is not there.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);
