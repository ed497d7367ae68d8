/*
 * Checks the web access rules through tables of cases, each a request to /api/mute whose status
 * from CheckWrite, CheckRead or CheckSocket is compared: 0 accepts, 401 means a missing or wrong
 * token, 403 a refused origin, content type or a server without a token. The helpers behind these
 * checks are tested on their own.
 */
#include <gtest/gtest.h>

#include "web/AccessRules.h"

namespace {

constexpr const char* kToken = "0123456789abcdef";

// Only method, headers and query vary between requests; the path is always the same.
TWebRequest Request(std::string method, std::vector<std::pair<std::string, std::string>> headers,
                    std::string query = {}) {
  TWebRequest request;
  request.Method = std::move(method);
  request.Path = "/api/mute";
  request.Query = std::move(query);
  request.Headers = std::move(headers);
  return request;
}

const std::pair<std::string, std::string> kHost{"host", "127.0.0.1:8073"};
const std::pair<std::string, std::string> kJson{"content-type", "application/json"};
const std::pair<std::string, std::string> kGood{"authorization", std::string("Bearer ") + kToken};

// Every change needs the token, JSON, and the server's own origin when one is sent.
TEST(AccessRules, Writes) {
  const TAccessRules rules{kToken, false};
  struct Case {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Headers;
    int Status;
  };
  // The charset case passes because only the media type before ';' is compared, in any letter
  // case; a missing content type is refused like a wrong one.
  const Case cases[] = {
      {"all right", {kHost, kJson, kGood}, 0},
      {"with its charset", {kHost, {"content-type", "Application/JSON; charset=utf-8"}, kGood}, 0},
      {"from the page itself", {kHost, kJson, kGood, {"origin", "http://127.0.0.1:8073"}}, 0},
      {"scheme word in any case", {kHost, kJson, {"authorization", std::string("bearer  ") + kToken}}, 0},
      {"no token", {kHost, kJson}, 401},
      {"wrong token", {kHost, kJson, {"authorization", "Bearer 0123456789abcdeX"}}, 401},
      {"token cut short", {kHost, kJson, {"authorization", "Bearer 0123456789abcde"}}, 401},
      {"token longer", {kHost, kJson, {"authorization", std::string("Bearer ") + kToken + "0"}}, 401},
      {"another scheme", {kHost, kJson, {"authorization", std::string("Basic ") + kToken}}, 401},
      {"a foreign page", {kHost, kJson, kGood, {"origin", "http://evil.example"}}, 403},
      {"another port", {kHost, kJson, kGood, {"origin", "http://127.0.0.1:8074"}}, 403},
      {"an opaque origin", {kHost, kJson, kGood, {"origin", "null"}}, 403},
      {"an origin and no host", {kJson, kGood, {"origin", "http://127.0.0.1:8073"}}, 403},
      {"text/plain", {kHost, {"content-type", "text/plain"}, kGood}, 403},
      {"a form", {kHost, {"content-type", "application/x-www-form-urlencoded"}, kGood}, 403},
      {"no type", {kHost, kGood}, 403},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckWrite(Request("POST", c.Headers), rules).Status, c.Status) << c.What;

  // No token set: read-only, whatever is sent.
  EXPECT_EQ(CheckWrite(Request("POST", {kHost, kJson, kGood}), {"", false}).Status, 403);
}

// Reads need the token only off this computer; one that is sent must be right.
TEST(AccessRules, ReadsAndTheWebSocket) {
  struct Case {
    TAccessRules Rules;
    std::vector<std::pair<std::string, std::string>> Headers;
    const char* Query;
    int Read;
    int Socket;
  };
  // Without ReadsNeedToken a request with no token is read, but a wrong one is still refused; with
  // it, an empty token= value counts as wrong. A server without a token accepts anything sent.
  // Only the socket checks the origin, so the last case reads but its socket gets 403.
  const Case cases[] = {
      {{kToken, false}, {}, "", 0, 0},
      {{kToken, false}, {kGood}, "token=0123456789abcdef", 0, 0},
      {{kToken, false}, {{"authorization", "Bearer nope"}}, "token=nope", 401, 401},
      {{kToken, true}, {}, "", 401, 401},
      {{kToken, true}, {kGood}, "x=1&token=0123456789%61bcdef", 0, 0},
      {{kToken, true}, {{"authorization", "Bearer nope"}}, "token=", 401, 401},
      {{"", false}, {{"authorization", "Bearer anything"}}, "token=anything", 0, 0},
      {{kToken, false}, {kHost, {"origin", "http://evil.example"}}, "", 0, 403},
  };
  for (const Case& c : cases) {
    // The same request goes to both checks: CheckRead looks at the Authorization header only,
    // CheckSocket at the token query value only.
    const TWebRequest request = Request("GET", c.Headers, c.Query);
    EXPECT_EQ(CheckRead(request, c.Rules).Status, c.Read) << c.Query;
    EXPECT_EQ(CheckSocket(request, c.Rules).Status, c.Socket) << c.Query;
  }
}

TEST(AccessRules, Helpers) {
  EXPECT_TRUE(SameSecret(kToken, kToken));
  // Two empty strings are never the same secret, so an unset token matches nothing.
  EXPECT_FALSE(SameSecret("", ""));
  EXPECT_FALSE(SameSecret("0123456789abcdeF", kToken));
  EXPECT_TRUE(OriginMatchesHost("https://Radio.example.org", "radio.example.org"));
  EXPECT_TRUE(OriginMatchesHost("http://[::1]:8073", "[::1]:8073"));
  // An origin with a path, or without a scheme, is not matched.
  EXPECT_FALSE(OriginMatchesHost("http://radio.example.org/", "radio.example.org"));
  EXPECT_FALSE(OriginMatchesHost("radio.example.org", "radio.example.org"));
  // Sequences that are not two hex digits, or are cut off at the end, are kept as they are.
  EXPECT_EQ(PercentDecoded("a%2Fb%zz%4"), "a/b%zz%4");
  EXPECT_EQ(QueryValue("a=1&token=x%20y&b", "token"), "x y");
  // A key without '=' gives an empty value; a missing key gives no value at all.
  EXPECT_EQ(QueryValue("a=1&b", "b"), "");
  EXPECT_FALSE(QueryValue("a=1", "token").has_value());
}

}  // namespace
