#pragma once
// The boundary between the program and its web server, which lives in a
// module of its own (talmo-web.so) so that a station without the web page
// loads nothing of Qt's HTTP server and WebSockets. Only this header is shared:
// the module speaks HTTP and WebSocket and knows nothing of the station; the
// program (its host) answers every request and says what the sockets get.
// All of it runs on the main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A request as the module received it.
struct TWebRequest {
  std::string Method;                                        // "GET", "POST", "DELETE", ...
  std::string Path;                                          // as sent, percent-encoded, without the query
  std::string Query;                                         // after the '?', as sent
  std::vector<std::pair<std::string, std::string>> Headers;  // names in lower case
  std::string Body;

  // The value of a header (its name in lower case), or nullptr when it was not sent.
  const std::string* Header(std::string_view name) const {
    for (const auto& [key, value] : Headers)
      if (key == name) return &value;
    return nullptr;
  }
};

struct TWebResponse {
  int Status = 200;
  std::string ContentType;
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;  // more than type and length
};

// The program's side.
class TWebHost {
 public:
  // The answer to a request.
  virtual TWebResponse Answer(const TWebRequest& request) = 0;
  // A request to open a WebSocket: status 101 lets it open; any other
  // answer is sent instead and the connection closed.
  virtual TWebResponse AcceptSocket(const TWebRequest& request) = 0;
  // The first message a new WebSocket gets.
  virtual std::string Greeting() = 0;
  // How many WebSockets are open now, after one opened or closed.
  virtual void SocketsChanged(int open) = 0;

 protected:
  ~TWebHost() = default;
};

// The module's side.
class TWebServer {
 public:
  virtual ~TWebServer() = default;
  // Listens on a numeric address; false with the reason in error.
  virtual bool Listen(const std::string& address, std::uint16_t port, std::string& error) = 0;
  // A text message to every open WebSocket. A socket whose client does not
  // read what it is sent is closed rather than let its backlog grow.
  virtual void Send(const std::string& text) = 0;
};

// Bodies larger than this are refused (413) without being looked at.
inline constexpr std::size_t kMaxRequestBody = 4096;
inline constexpr std::size_t kMaxSockets = 64;

// The module's entry point, found with dlsym: a new server for host, or
// nullptr when the module was built for another version of this boundary.
inline constexpr int kWebInterfaceVersion = 1;
inline constexpr const char* kWebModuleName = "talmo-web.so";
inline constexpr const char* kWebModuleEntry = "TalmoMakeWebServer";
extern "C" TWebServer* TalmoMakeWebServer(TWebHost* host, int interfaceVersion);
