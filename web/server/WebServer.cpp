#include "WebServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace {

// A client that has not taken this much of what it was sent is not reading.
constexpr qint64 kMostUnsent = 1 << 20;
// What a client may send before it is answered: a request's head and a body
// of 4 KiB fit with room to spare. More is cut off with 413 before the
// server has buffered it all.
constexpr qint64 kMostUnanswered = 64 * 1024;
constexpr const char* kUnanswered = "talmoUnanswered";
constexpr const char* kLeftOver = "talmoLeftOver";

qint64 Counter(const QTcpSocket* socket, const char* name) { return socket->property(name).toLongLong(); }

std::string MethodName(QHttpServerRequest::Method method) {
  using M = QHttpServerRequest::Method;
  switch (method) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
  }
}

TWebRequest RequestOf(const QHttpServerRequest& request) {
  TWebRequest out;
  out.Method = MethodName(request.method());
  out.Path = request.url().path(QUrl::FullyEncoded).toStdString();
  out.Query = request.url().query(QUrl::FullyEncoded).toStdString();
  for (const auto& [name, value] : request.headers())
    out.Headers.emplace_back(name.toLower().toStdString(), value.toStdString());
  out.Body = request.body().toStdString();
  return out;
}

// The server's test for an upgrade to WebSocket, which decides whether it
// hands the connection on: a Connection header that names an upgrade, and
// Upgrade: websocket.
bool AsksForWebSocket(const QHttpServerRequest& request) {
  return request.value("connection").toLower().contains("upgrade") &&
         request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

void Write(QHttpServerResponder&& responder, const TWebResponse& response) {
  responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.Status));
  if (!response.ContentType.empty())
    responder.writeHeader("Content-Type", QByteArray::fromStdString(response.ContentType));
  for (const auto& [name, value] : response.Headers)
    responder.writeHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  responder.writeHeader("Content-Length", QByteArray::number(qsizetype(response.Body.size())));
  responder.writeBody(response.Body.data(), qint64(response.Body.size()));
}

}  // namespace

// Accepts the connections for the HTTP server and counts what each client
// sends until it is answered. Qt's server reads a request whole, body and
// all, before it asks for an answer; this cuts a client off that sends more
// than a request of ours can hold.
class TGuardedTcpServer final : public QTcpServer {
 public:
  explicit TGuardedTcpServer(TQtWebServer* server) : QTcpServer(server), server_(server) {}

 protected:
  void incomingConnection(qintptr handle) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
      delete socket;
      return;
    }
    // Small messages go out at once: a change of state must not wait behind
    // the level message before it for the client's delayed acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Before the server reads: the bytes that came since it last read (what
    // it left unread then, a line not yet ended, is not counted twice).
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      const qint64 unanswered = Counter(socket, kUnanswered) + socket->bytesAvailable() - Counter(socket, kLeftOver);
      socket->setProperty(kUnanswered, unanswered);
      if (unanswered > kMostUnanswered) server_->Overflow(socket);
    });
    // The HTTP server takes the connection now, and connects its own reader.
    addPendingConnection(socket);
    connect(socket, &QTcpSocket::readyRead, socket,
            [socket] { socket->setProperty(kLeftOver, socket->bytesAvailable()); });
  }

 private:
  TQtWebServer* server_;
};

TQtWebServer::TQtWebServer(TWebHost& host) : host_(host) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] { TakeSockets(); });
}

TQtWebServer::~TQtWebServer() {
  for (const std::unique_ptr<QWebSocket>& socket : sockets_) socket->disconnect(this);
}

bool TQtWebServer::Listen(const std::string& address, std::uint16_t port, std::string& error) {
  auto* server = new TGuardedTcpServer(this);
  if (!server->listen(QHostAddress(QString::fromStdString(address)), port)) {
    error = server->errorString().toStdString();
    delete server;
    return false;
  }
  bind(server);
  return true;
}

bool TQtWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  refusedUpgrade_ = false;
  socket->setProperty(kUnanswered, 0);
  const TWebRequest asked = RequestOf(request);
  if (AsksForWebSocket(request)) {
    // The server hands the connection on when this answers true.
    const TWebResponse answer = sockets_.size() >= kMaxSockets
                                    ? TWebResponse{503, "text/plain; charset=utf-8", "Too many WebSockets open\n", {}}
                                    : host_.AcceptSocket(asked);
    if (answer.Status == 101) return true;
    Write(makeResponder(request, socket), answer);
    refusedUpgrade_ = true;
    return false;  // the server then closes the connection
  }
  Write(makeResponder(request, socket), host_.Answer(asked));
  return true;
}

void TQtWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  if (refusedUpgrade_) return;  // answered already
  Write(makeResponder(request, socket), {404, "text/plain; charset=utf-8", "Not found\n", {}});
}

void TQtWebServer::Overflow(QTcpSocket* socket) {
  // The server stops reading this connection; the client hears why.
  QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  const QByteArray body = "{\"error\":\"The request is larger than this server takes\"}";
  socket->write(
      "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n"
      "Content-Length: " +
      QByteArray::number(body.size()) + "\r\n\r\n" + body);
  socket->disconnectFromHost();
}

void TQtWebServer::TakeSockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) break;
    // The page only listens: a client's messages are small and ignored.
    socket->setMaxAllowedIncomingFrameSize(kMaxRequestBody);
    socket->setMaxAllowedIncomingMessageSize(kMaxRequestBody);
    QWebSocket* raw = socket.get();
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { Drop(raw); });
    raw->sendTextMessage(QString::fromStdString(host_.Greeting()));
    sockets_.push_back(std::move(socket));
  }
  host_.SocketsChanged(int(sockets_.size()));
}

void TQtWebServer::Drop(QWebSocket* socket) {
  const auto found = std::find_if(sockets_.begin(), sockets_.end(),
                                  [socket](const std::unique_ptr<QWebSocket>& open) { return open.get() == socket; });
  if (found == sockets_.end()) return;
  found->release()->deleteLater();  // it is still in its own signal
  sockets_.erase(found);
  host_.SocketsChanged(int(sockets_.size()));
}

void TQtWebServer::Send(const std::string& text) {
  const QString message = QString::fromStdString(text);
  std::vector<QWebSocket*> stuck;
  for (const std::unique_ptr<QWebSocket>& socket : sockets_) {
    if (socket->bytesToWrite() > kMostUnsent)
      stuck.push_back(socket.get());
    else
      socket->sendTextMessage(message);
  }
  for (QWebSocket* socket : stuck) {
    socket->abort();
    Drop(socket);
  }
}
