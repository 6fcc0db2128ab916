#include "app/instance_channel.h"

#include "platform/socket/local_socket.h"

#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varkel::app {

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{1000};
// A peer that connects and sends nothing is dropped after this long.
constexpr int kIdlePeerMs = 2000;

constexpr std::pair<InstanceRequest, const char*> kRequestTexts[] = {
    {InstanceRequest::Show, "varkel:show\n"},
    {InstanceRequest::Quit, "varkel:quit\n"},
};
static_assert(std::char_traits<char>::length("varkel:show\n") == kInstanceRequestSize);
static_assert(std::char_traits<char>::length("varkel:quit\n") == kInstanceRequestSize);

std::optional<ucred> PeerCredentials(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return credentials;
}

}  // namespace

QByteArray EncodeInstanceRequest(InstanceRequest request) {
    for (const auto& [known, text] : kRequestTexts)
        if (known == request) return QByteArray(text);
    return {};
}

std::optional<InstanceRequest> DecodeInstanceRequest(const QByteArray& bytes) {
    for (const auto& [request, text] : kRequestTexts)
        if (bytes == text) return request;
    return std::nullopt;
}

bool PeerIsUser(int fd, uid_t uid) {
    const auto credentials = PeerCredentials(fd);
    return credentials && credentials->uid == uid;
}

std::optional<pid_t> PeerProcess(int fd) {
    const auto credentials = PeerCredentials(fd);
    if (!credentials || credentials->pid <= 0) return std::nullopt;
    return credentials->pid;
}

QString UserRuntimeFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

InstanceChannel::InstanceChannel(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)), allowedUser_(geteuid()) {
    if (!folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
}

InstanceChannel::~InstanceChannel() {
    if (server_) server_->close();
}

QString InstanceChannel::lockPath() const { return folder_ + QStringLiteral("varkel-instance.lock"); }
QString InstanceChannel::socketPath() const { return folder_ + QStringLiteral("varkel-instance.socket"); }

bool InstanceChannel::claim() {
    if (claimed()) return true;
    auto lock = std::make_unique<QLockFile>(lockPath());
    // No lock is stale by age: only one whose process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    lock_ = std::move(lock);
    return true;
}

bool InstanceChannel::claimed() const { return lock_ && lock_->isLocked(); }

bool InstanceChannel::listen() {
    if (!claimed()) return false;
    if (server_) return server_->isListening();
    server_ = new platform::LocalServer(this);
    // We hold the lock, so a socket file left here belongs to an instance
    // that is gone.
    QFile::remove(socketPath());
    connect(server_, &platform::LocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    return server_->listen(socketPath());
}

void InstanceChannel::onNewConnection() {
    while (platform::LocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &platform::LocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsUser(socket->descriptor(), allowedUser_)) {
            socket->abort();
            continue;
        }
        connect(socket, &platform::LocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(kIdlePeerMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void InstanceChannel::onReadyRead(platform::LocalSocket* socket) {
    if (socket->bytesAvailable() < kInstanceRequestSize) return;
    const auto request = DecodeInstanceRequest(socket->read(kInstanceRequestSize));
    // One request per connection.
    socket->abort();
    if (request == InstanceRequest::Show) Q_EMIT showRequested();
    if (request == InstanceRequest::Quit) Q_EMIT quitRequested();
}

std::optional<pid_t> InstanceChannel::SendToFirst(const QString& folder, InstanceRequest request) {
    std::optional<FirstInstance> first = FirstInstance::Reach(folder);
    if (!first || !first->send(request)) return std::nullopt;
    return first->pid();
}

FirstInstance::FirstInstance(std::unique_ptr<platform::LocalSocket> socket, pid_t pid, int process)
    : socket_(std::move(socket)), pid_(pid), process_(process) {}

FirstInstance::FirstInstance(FirstInstance&& other) noexcept
    : socket_(std::move(other.socket_)), pid_(other.pid_), process_(std::exchange(other.process_, -1)) {}

FirstInstance::~FirstInstance() {
    if (process_ >= 0) close(process_);
}

std::optional<FirstInstance> FirstInstance::Reach(const QString& folder) {
    InstanceChannel names(folder);
    auto socket = std::make_unique<platform::LocalSocket>();
    if (!socket->connectTo(names.socketPath(), kConnectTimeout)) return std::nullopt;
    const auto peer = PeerProcess(socket->descriptor());
    if (!peer || !PeerIsUser(socket->descriptor(), geteuid())) return std::nullopt;
    // Through syscall(): the C library's own wrappers are not declared for C++ here.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, *peer, 0));
    if (process < 0 && errno != ENOSYS) return std::nullopt;  // already gone
    // The id is the first instance's only while its end of the connection
    // is open: a first instance that ended before the descriptor was taken
    // has hung up on us, and its id may be another process's by now.
    pollfd connection{socket->descriptor(), POLLRDHUP, 0};
    if (poll(&connection, 1, 0) != 0) {
        if (process >= 0) close(process);
        return std::nullopt;
    }
    return FirstInstance(std::move(socket), *peer, process);
}

bool FirstInstance::send(InstanceRequest request) {
    const bool sent = socket_->write(EncodeInstanceRequest(request), kConnectTimeout);
    socket_->abort();
    return sent;
}

void FirstInstance::end(std::chrono::milliseconds timeout) {
    // Without process descriptors (a kernel before 5.3) an id cannot be held,
    // so nothing is ended by force.
    if (process_ < 0 || pid_ == getpid()) return;
    pollfd ended{process_, POLLIN, 0};
    if (poll(&ended, 1, static_cast<int>(timeout.count())) == 0)
        syscall(SYS_pidfd_send_signal, process_, SIGKILL, nullptr, 0);
}

}  // namespace varkel::app
