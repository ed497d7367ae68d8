/*
 * Tests how the web server's listen address is parsed, and the rules that decide whether the
 * server may start. Each is a table of inputs, with the expected host, port and loopback flag, or
 * the words the refusal must contain.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/WebSettings.h"

namespace {

TEST(WebSettings, ListenAddresses) {
  struct Case {
    const char* Text;
    bool Valid;
    const char* Host;
    int Port;
    bool Loopback;
  };
  const Case cases[] = {
      {"127.0.0.1:8073", true, "127.0.0.1", 8073, true},
      {"127.1.2.3:1", true, "127.1.2.3", 1, true},
      {"[::1]:8073", true, "::1", 8073, true},
      {"[::ffff:127.0.0.1]:8073", true, "::ffff:127.0.0.1", 8073, true},
      {"localhost:65535", true, "127.0.0.1", 65535, true},
      {"0.0.0.0:8073", true, "0.0.0.0", 8073, false},
      {"192.168.1.20:80", true, "192.168.1.20", 80, false},
      {"[::]:8073", true, "::", 8073, false},
      {"[fe80::1]:8073", true, "fe80::1", 8073, false},
      {"", false, "", 0, false},
      {"8073", false, "", 0, false},
      {"127.0.0.1", false, "", 0, false},
      {"127.0.0.1:", false, "", 0, false},
      {"127.0.0.1:0", false, "", 0, false},
      {"127.0.0.1:65536", false, "", 0, false},
      {"127.0.0.1:80x", false, "", 0, false},
      {"127.0.0.1:-80", false, "", 0, false},
      {"::1:8073", false, "", 0, false},
      {"[::1]8073", false, "", 0, false},
      {"[127.0.0.1]:8073", false, "", 0, false},
      {"radio.example.org:8073", false, "", 0, false},
      {"300.0.0.1:8073", false, "", 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<TListenAddress> address = ParseListenAddress(c.Text);
    // ASSERT stops the test at the first wrong validity, so the fields below are only read from a
    // parsed address.
    ASSERT_EQ(address.has_value(), c.Valid) << c.Text;
    if (!address) continue;
    EXPECT_EQ(address->Host, c.Host) << c.Text;
    EXPECT_EQ(address->Port, c.Port) << c.Text;
    EXPECT_EQ(address->Loopback, c.Loopback) << c.Text;
  }
}

// Off this computer only with a token; a token, where given, is long enough.
TEST(WebSettings, RefusedWithAReason) {
  const std::string token16 = "0123456789abcdef";
  struct Case {
    TWebSettings Settings;
    const char* Reason;  // empty: may start
  };
  // A token's length counts characters, not bytes, so sixteen two-byte umlauts pass and fifteen
  // fail. A token that is too short is refused even on loopback, where no token is needed at all.
  const Case cases[] = {
      {{"127.0.0.1:8073", ""}, ""},
      {{"[::1]:8073", token16}, ""},
      {{"0.0.0.0:8073", token16}, ""},
      {{"0.0.0.0:8073", "äöüäöüäöüäöüäöüä"}, ""},  // 16 characters in 32 bytes
      {{"0.0.0.0:8073", ""}, "can be reached from other computers, which needs a TOKEN"},
      {{"192.168.1.20:8073", ""}, "needs a TOKEN of at least 16 characters in [WEB]"},
      {{"0.0.0.0:8073", "short"}, "too short"},
      {{"127.0.0.1:8073", token16.substr(1)}, "too short"},
      {{"0.0.0.0:8073", "äöüäöüäöüäöüäöü"}, "too short"},  // 15 characters in 30 bytes
      {{"everywhere", token16}, "no address to listen on"},
  };
  for (const Case& c : cases) {
    const std::string refusal = WebRefusal(c.Settings);
    // An empty Reason, tested by its first byte, means the settings must start.
    if (*c.Reason == '\0') {
      EXPECT_EQ(refusal, "") << c.Settings.Listen;
    } else {
      EXPECT_NE(refusal.find(c.Reason), std::string::npos) << c.Settings.Listen << ": " << refusal;
      // rfind from position 0 can only match at the start, so this checks that the refusal begins
      // with the prefix.
      EXPECT_EQ(refusal.rfind("Web server not started: ", 0), 0u) << refusal;
    }
  }
}

}  // namespace
