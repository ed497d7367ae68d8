#pragma once
// Section [WEB] of the settings file: where the web page and API listen and
// the secret that lets a client change things.
//   LISTEN=   empty: no server (the default); 127.0.0.1:8073, [::1]:8073,
//             0.0.0.0:8073, localhost:8073
//   TOKEN=    a secret of at least 16 characters; without one the API only
//             answers reads, and it may listen on a loopback address only
// The command line's --web ADDR:PORT stands in for LISTEN for one run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TIniFile;

inline constexpr const char* kWebSection = "WEB";
inline constexpr const char* kWebListenKey = "LISTEN";
inline constexpr const char* kWebTokenKey = "TOKEN";
inline constexpr std::size_t kMinTokenLength = 16;

struct TWebSettings {
  std::string Listen;
  std::string Token;
  bool operator==(const TWebSettings&) const = default;
};

TWebSettings ReadWebSettings(const TIniFile& iniFile);

// An address and port to listen on, as LISTEN gives them.
struct TListenAddress {
  std::string Host;  // the address without brackets: "127.0.0.1", "::1", "0.0.0.0"
  std::uint16_t Port = 0;
  bool Loopback = false;  // reachable from this computer only
};

// "ADDR:PORT" with a numeric IPv4 address, an IPv6 address in brackets or
// "localhost", and a port from 1 to 65535; nothing for anything else.
std::optional<TListenAddress> ParseListenAddress(std::string_view text);

// Why a server with these settings must not start, as the user reads it;
// empty when it may. listen must not be empty.
std::string WebRefusal(const TWebSettings& settings);
