/*
 * Decides whether a web request may read, change or open the socket, giving an empty refusal or a
 * 401 or 403 with a reason. Changes need the server's bearer token, a matching origin when one is
 * sent, and a JSON body; reads check the Authorization header and the socket a token query value,
 * both needing a token only when ReadsNeedToken is set.
 */
#include "web/AccessRules.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Each character goes to tolower as unsigned char, as that function requires for bytes above
  // 127.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

TRefusal Unauthorized(const std::string& why) { return {401, why}; }

// A token that was sent must be right; answers whether one was sent and right.
TRefusal CheckGivenToken(const std::optional<std::string>& given, const TAccessRules& rules, bool needed) {
  // A token sent to a server without one is ignored; otherwise a sent token is compared even where
  // none is needed.
  if (given && !rules.Token.empty()) {
    if (!SameSecret(*given, rules.Token)) return Unauthorized("Wrong token");
    return {};
  }
  if (needed) return Unauthorized("This server needs its token");
  return {};
}

TRefusal CheckOrigin(const TWebRequest& request) {
  const std::string* origin = request.Header("origin");
  if (!origin) return {};
  const std::string* host = request.Header("host");
  if (!host || !OriginMatchesHost(*origin, *host)) return {403, "Requests from pages of another site are refused"};
  return {};
}

}  // namespace

std::optional<std::string> BearerToken(const TWebRequest& request) {
  const std::string* value = request.Header("authorization");
  if (!value) return std::nullopt;
  const std::string_view text = Trimmed(*value);
  // A header of another scheme, or too short, gives an empty token rather than none, so it counts
  // as sent and is refused as wrong.
  if (text.size() < 7 || Lower(text.substr(0, 7)) != "bearer ") return std::string();  // sent, but no token
  return std::string(Trimmed(text.substr(7)));
}

bool SameSecret(std::string_view given, std::string_view secret) {
  // A length mismatch is marked up front and every byte of given is still compared, with no early
  // exit; the secret index wraps modulo its length, or modulo 1 when it is empty.
  unsigned char difference = given.size() == secret.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ secret[i % std::max<std::size_t>(secret.size(), 1)]);
  return difference == 0 && !secret.empty();
}

bool OriginMatchesHost(std::string_view origin, std::string_view host) {
  const std::size_t scheme = origin.find("://");
  if (scheme == std::string_view::npos) return false;  // "null" and the like
  const std::string_view authority = origin.substr(scheme + 3);
  // Everything after "://" must equal the trimmed Host header, port included, ignoring letter
  // case; any '/' fails.
  return !authority.empty() && authority.find('/') == std::string_view::npos &&
         Lower(authority) == Lower(Trimmed(host));
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto digit = [](char c) {
    // (c | 0x20) turns an upper-case hex letter into lower case, so 'F' and 'f' both give 15.
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += char(digit(text[i + 1]) * 16 + digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (PercentDecoded(pair.substr(0, equals)) == key)
      return equals == std::string_view::npos ? std::string() : PercentDecoded(pair.substr(equals + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

TRefusal CheckRead(const TWebRequest& request, const TAccessRules& rules) {
  return CheckGivenToken(BearerToken(request), rules, rules.ReadsNeedToken);
}

TRefusal CheckWrite(const TWebRequest& request, const TAccessRules& rules) {
  if (rules.Token.empty()) return {403, "This server is read-only: no TOKEN is set in [WEB]"};
  const std::optional<std::string> given = BearerToken(request);
  if (!given) return Unauthorized("Changes need the token (Authorization: Bearer ...)");
  if (TRefusal refusal = CheckGivenToken(given, rules, true)) return refusal;
  // The origin is checked only after the token, so a request without the right token gets 401 even
  // from another site.
  if (TRefusal refusal = CheckOrigin(request)) return refusal;
  const std::string* type = request.Header("content-type");
  // The media type is the trimmed part before any ';', so parameters such as a charset are
  // ignored; no header gives an empty type, which is refused.
  const std::string_view media = type ? Trimmed(std::string_view(*type).substr(0, type->find(';'))) : "";
  if (Lower(media) != "application/json") return {403, "Changes are sent as Content-Type: application/json"};
  return {};
}

TRefusal CheckSocket(const TWebRequest& request, const TAccessRules& rules) {
  if (TRefusal refusal = CheckGivenToken(QueryValue(request.Query, "token"), rules, rules.ReadsNeedToken))
    return refusal;
  return CheckOrigin(request);
}
