/*
 * Reads the [WEB] section and decides whether a web server may start. ParseListenAddress splits
 * "ADDR:PORT" into a bracketed IPv6 host or an IPv4 host or localhost, checks the host with
 * inet_pton and the port with PortOf, and marks loopback hosts. WebRefusal applies the token rules
 * to that result and returns the user's reason, or an empty string when the server may start.
 */
#include "settings/WebSettings.h"

#include <arpa/inet.h>

#include <charconv>

#include "platform/IniFile.h"

namespace {

bool IsLoopbackV4(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

bool IsLoopbackV6(const in6_addr& address) {
  if (IN6_IS_ADDR_LOOPBACK(&address)) return true;
  // ::ffff:127.x.y.z reaches the IPv4 loopback.
  if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
  // In a V4-mapped address, bytes 12..15 hold the IPv4 address, so byte 12 is its first octet.
  return address.s6_addr[12] == 127;
}

// Characters, not bytes: a UTF-8 sequence counts once.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx; counting only the other bytes gives
  // one per character, so the two bytes of "é" count 1.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::optional<std::uint16_t> PortOf(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars into an unsigned rejects a leading '-', and the range check drops 0 and anything
  // above 65535 before the narrowing cast.
  if (text.empty() || error != std::errc() || stop != end || value < 1 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

TWebSettings ReadWebSettings(const TIniFile& iniFile) {
  return {iniFile.ReadString(kWebSection, kWebListenKey, ""), iniFile.ReadString(kWebSection, kWebTokenKey, "")};
}

std::optional<TListenAddress> ParseListenAddress(std::string_view text) {
  TListenAddress address;
  std::string_view host;
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    in6_addr v6{};
    if (inet_pton(AF_INET6, std::string(host).c_str(), &v6) != 1) return std::nullopt;
    address.Loopback = IsLoopbackV6(v6);
  } else {
    // rfind takes the last colon, so an unbracketed "::1:8073" splits into "::1" and "8073", and
    // "::1" then fails inet_pton for AF_INET.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    in_addr v4{};
    if (host == "localhost") {
      // The name always means this computer; listening takes its IPv4 address.
      host = "127.0.0.1";
      address.Loopback = true;
    } else if (inet_pton(AF_INET, std::string(host).c_str(), &v4) == 1) {
      address.Loopback = IsLoopbackV4(v4);
    } else {
      return std::nullopt;
    }
  }
  const std::optional<std::uint16_t> number = PortOf(port);
  if (!number) return std::nullopt;
  address.Host = std::string(host);
  address.Port = *number;
  return address;
}

std::string WebRefusal(const TWebSettings& settings) {
  const std::optional<TListenAddress> address = ParseListenAddress(settings.Listen);
  if (!address)
    return "Web server not started: \"" + settings.Listen +
           "\" is no address to listen on (write it as 127.0.0.1:8073, [::1]:8073 or 0.0.0.0:8073)";
  if (!settings.Token.empty() && CharacterCount(settings.Token) < kMinTokenLength)
    return "Web server not started: the TOKEN in [WEB] is too short (at least " + std::to_string(kMinTokenLength) +
           " characters)";
  if (!address->Loopback && settings.Token.empty())
    return "Web server not started: " + settings.Listen +
           " can be reached from other computers, which needs a TOKEN of at least " + std::to_string(kMinTokenLength) +
           " characters in [WEB]";
  return {};
}
