#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr int kRequestWaitMs = 1000;

std::string ClaimedFile(const std::string& settingsFile) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(settingsFile, error);
  if (error) return settingsFile;
  // weakly_canonical: links resolved as far as the path exists, the rest kept as
  // written; the file itself need not exist before its first save.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : canonical).string();
}

std::string NameFor(const std::string& file) {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Sha256);
  return "talmo-" + hash.left(8).toHex().toStdString();
}

// Why folder is no place for the lock; empty when it is a real folder of this
// user's that nobody else may enter. The runtime folder is the session's own
// setting and may be reached through a link; the folder under the home is
// made here, so a link in its place is someone's doing and is refused.
std::string FolderProblem(const std::string& folder, bool followLink) {
  struct stat info = {};
  if ((followLink ? ::stat(folder.c_str(), &info) : ::lstat(folder.c_str(), &info)) != 0) return std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (info.st_uid != ::geteuid()) return "it belongs to another user";
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::string("others may use it, mode ") + mode;
  }
  return {};
}

// The home folder without a closing slash ("" for "/"); none when it is unknown.
std::optional<std::string> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* entry = ::getpwuid(::geteuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return std::nullopt;
  std::string folder = home;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// Makes folder 0700 unless it is there; the reason when that fails.
std::string MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  return {};
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& settingsFile, const std::string& runtimeFolder)
    : file_(ClaimedFile(settingsFile)) {
  // Each place that could not be used, as "<folder> (<reason>)".
  std::vector<std::string> refused;
  auto use = [this, &refused](const std::string& folder, std::string why) {
    if (why.empty()) why = TryFolder(folder);
    if (!why.empty()) refused.push_back(folder + " (" + why + ")");
  };
  if (!runtimeFolder.empty()) {
    use(runtimeFolder, FolderProblem(runtimeFolder, true));
  } else {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] != '\0')
      use(runtime, runtime[0] == '/' ? FolderProblem(runtime, true) : "not a full path");
    if (!Guarded()) {
      const std::optional<std::string> home = HomeFolder();
      const std::string cache = home ? *home + "/.cache/talmo" : "~/.cache/talmo";
      std::string why = home ? MakeFolder(*home + "/.cache") : "no home folder";
      if (why.empty()) why = MakeFolder(cache);
      use(cache, why.empty() ? FolderProblem(cache, false) : why);
      if (Guarded() && !refused.empty())
        notice_ = "the one-instance lock is kept in " + cache + ", as " + refused.front() + " cannot be used";
    }
  }
  if (!Guarded()) {
    notice_ = "running without the one-instance lock (a second start on the same settings file is not refused): ";
    notice_ += refused.size() == 1 ? refused.front() + " cannot be used"
                                   : "neither " + refused.front() + " nor " + refused.back() + " can be used";
  }
}

std::string TSingleInstance::TryFolder(const std::string& folder) {
  const std::string base = folder + "/" + NameFor(file_);
  const std::string socketPath = base + ".sock";
  if (socketPath.size() >= sizeof(sockaddr_un::sun_path)) return "its path is too long for a socket";
  // The lock file stays: removing it would let a third start lock a new file
  // while a second still holds the old one.
  const std::string lockPath = base + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::strerror(errno);
  lockFd_ = fd;
  lockPath_ = lockPath;
  socketPath_ = socketPath;
  return {};
}

TSingleInstance::~TSingleInstance() {
  server_.reset();  // closing the server removes its socket file
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool TSingleInstance::Acquire() {
  if (!Guarded() || held_) return true;
  while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    // A file system without locks: the program runs, as without a guard.
    notice_ =
        "running without the one-instance lock: " + lockPath_ + " cannot be locked (" + std::strerror(errno) + ")";
    ::close(lockFd_);
    lockFd_ = -1;
    return true;
  }
  held_ = true;
  // Who holds it and for which file, for a person looking at the folder.
  const std::string note = std::to_string(::getpid()) + " " + file_ + "\n";
  if (::ftruncate(lockFd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::write(lockFd_, note.data(), note.size());
  }
  return true;
}

bool TSingleInstance::Listen(std::function<void()> onRaise) {
  if (!Guarded()) return true;
  if (!Held()) throw std::logic_error("only the holder of the claim listens");
  onRaise_ = std::move(onRaise);
  if (server_) return true;
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = QString::fromStdString(socketPath_);
  // Holding the lock means no live holder listens here: a socket file left over
  // is from a program that was killed.
  QLocalServer::removeServer(path);
  if (!server->listen(path)) {
    notice_ = "a second start cannot bring this window forward: cannot listen on " + socketPath_ + " (" +
              server->errorString().toStdString() + ")";
    return false;
  }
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
  return true;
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
