#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr int kRequestWaitMs = 1000;

[[noreturn]] void ThrowSystemError(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string ClaimedFile(const std::string& settingsFile) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(settingsFile, error);
  if (error) return settingsFile;
  // weakly_canonical: links resolved as far as the path exists, the rest kept as
  // written; the file itself need not exist before its first save.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : canonical).string();
}

// The user's runtime folder, or a private folder of the user's in the temporary
// folder where the desktop does not provide one. A folder that another user owns
// or may write to is refused: whoever can write there can fake a claim.
std::string UsersRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  const std::string folder = QDir::tempPath().toStdString() + "/talmo-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ThrowSystemError("cannot create " + folder);
  struct stat info = {};
  if (lstat(folder.c_str(), &info) != 0) ThrowSystemError("cannot use " + folder);
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 0077) != 0) {
    errno = EPERM;
    ThrowSystemError("not a private folder: " + folder);
  }
  return folder;
}

std::string NameFor(const std::string& file) {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Sha256);
  return "talmo-" + hash.left(8).toHex().toStdString();
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& settingsFile, const std::string& runtimeFolder)
    : file_(ClaimedFile(settingsFile)) {
  const std::string folder = runtimeFolder.empty() ? UsersRuntimeFolder() : runtimeFolder;
  const std::string base = folder + "/" + NameFor(file_);
  lockPath_ = base + ".lock";
  socketPath_ = base + ".sock";
}

TSingleInstance::~TSingleInstance() {
  server_.reset();  // closing the server removes its socket file
  if (lockFd_ >= 0) close(lockFd_);
}

bool TSingleInstance::Acquire() {
  if (Held()) return true;
  // The lock file stays: removing it would let a third start lock a new file
  // while a second still holds the old one.
  const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) ThrowSystemError("cannot open " + lockPath_);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int lockError = errno;
    close(fd);
    if (lockError == EWOULDBLOCK) return false;
    errno = lockError;
    ThrowSystemError("cannot lock " + lockPath_);
  }
  lockFd_ = fd;
  // Who holds it and for which file, for a person looking at the folder.
  const std::string note = std::to_string(getpid()) + " " + file_ + "\n";
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = write(fd, note.data(), note.size());
  }
  return true;
}

void TSingleInstance::Listen(std::function<void()> onRaise) {
  if (!Held()) throw std::logic_error("only the holder of the claim listens");
  onRaise_ = std::move(onRaise);
  if (server_) return;
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = QString::fromStdString(socketPath_);
  // Holding the lock means no live holder listens here: a socket file left over
  // is from a program that was killed.
  QLocalServer::removeServer(path);
  if (!server->listen(path))
    throw std::runtime_error("cannot listen on " + socketPath_ + ": " + server->errorString().toStdString());
  QLocalServer* raw = server.get();
  QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
    while (QLocalSocket* peer = raw->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      auto take = [this, peer] {
        if (!peer->canReadLine()) return;
        const QByteArray line = peer->readLine();
        peer->disconnectFromServer();
        if (line == kRaiseRequest && onRaise_) onRaise_();
      };
      QObject::connect(peer, &QLocalSocket::readyRead, peer, take);
      take();  // the request may have arrived with the connection
    }
  });
  server_ = std::move(server);
}

bool TSingleInstance::AskToRaise() const {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath_));
  if (!socket.waitForConnected(kRequestWaitMs)) return false;
  socket.write(kRaiseRequest);
  const bool sent = socket.waitForBytesWritten(kRequestWaitMs) || socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  return sent;
}
