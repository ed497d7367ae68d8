#pragma once
// HTTP and WebSocket on one port with Qt's HTTP server: every request goes to
// the host for its answer; a WebSocket opens only when the host lets it, and
// then gets the host's greeting and whatever the host sends to all.

#include <QAbstractHttpServer>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "web/WebHost.h"

class TGuardedTcpServer;

class TQtWebServer final : public QAbstractHttpServer, public TWebServer {
 public:
  explicit TQtWebServer(TWebHost& host);
  ~TQtWebServer() override;

  bool Listen(const std::string& address, std::uint16_t port, std::string& error) override;
  void Send(const std::string& text) override;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  void TakeSockets();
  void Drop(QWebSocket* socket);
  // A client sent more than a request may hold: 413, and the connection ends.
  void Overflow(QTcpSocket* socket);
  friend class TGuardedTcpServer;

  TWebHost& host_;
  std::vector<std::unique_ptr<QWebSocket>> sockets_;
  // The last request asked for a WebSocket and was answered with a refusal.
  bool refusedUpgrade_ = false;
};
