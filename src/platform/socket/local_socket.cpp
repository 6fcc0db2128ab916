/*
 * Carries bytes over Unix stream sockets on the Qt event loop. When a descriptor becomes readable,
 * all waiting bytes move into a buffer and readers take them from there, so data that came before
 * the end stays readable after it. Writes go straight to the descriptor and wait, up to a time
 * limit, while it is full. The listening side wraps each accepted descriptor in a socket object
 * and queues it until it is fetched. In both classes a negative descriptor means closed.
 */
#include "platform/socket/local_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace varkel::platform {
namespace {

constexpr int kListenQueue = 16;
constexpr std::size_t kReadBlock = 64 * 1024;
// How often a full listener queue is tried again.
constexpr std::chrono::milliseconds kConnectRetry{5};
// How long listening pauses after a connection could not be taken.
constexpr std::chrono::milliseconds kAcceptPause{100};

// The address of socket file `path`; false when the path does not fit.
bool AddressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    // An empty name is refused as well, and one byte is left for the final zero.
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return true;
}

// Non-blocking, because the read and accept loops here end when the call would block.
int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Waits up to `timeout` for `events` on `fd`; false on timeout or error.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        // An error or hang-up also counts as ready; the caller's next call on the socket finds out
        // which.
        if (ready > 0) return true;
        // After a signal the wait resumes with only the time that remains.
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Stops watching `fd` and closes it. The notifier may be the one whose
// signal is being handled: it is switched off now and deleted once that is
// over.
void CloseWatched(int& fd, QSocketNotifier*& notifier) {
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    ::close(fd);
    fd = -1;
}

}  // namespace

LocalSocket::LocalSocket(QObject* parent) : QObject(parent) {}

// Unlike abort(), destruction does not send disconnected().
LocalSocket::~LocalSocket() { closeDescriptor(); }

// Any earlier connection is dropped without disconnected(), and its unread data with it. Blocks
// the caller while the listener's queue is full; every other failure except an interruption
// returns at once with error_ set.
bool LocalSocket::connectTo(const QString& path, std::chrono::milliseconds timeout) {
    closeDescriptor();
    buffer_.clear();
    error_ = 0;
    sockaddr_un address;
    if (!AddressOf(path, address)) {
        error_ = ENAMETOOLONG;
        return false;
    }
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // Each attempt starts with a new socket, as the failed one is closed below.
        const int fd = NewSocket();
        if (fd < 0) {
            error_ = errno;
            return false;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            adopt(fd);
            return true;
        }
        error_ = errno;
        ::close(fd);
        if (error_ == EINTR) continue;
        // On a non-blocking Unix socket EAGAIN means that the listener's queue is full, so waiting
        // can help.
        if (error_ != EAGAIN || deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::min(kConnectRetry, std::chrono::milliseconds(deadline.remainingTime())));
    }
}

// Takes ownership of `fd`, which must be non-blocking: readFromSocket() reads until the call would
// block. Used both for outgoing connections and for those the server accepts.
void LocalSocket::adopt(int fd) {
    fd_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalSocket::onReadable);
}

QByteArray LocalSocket::read(qint64 maxSize) {
    const QByteArray head = buffer_.left(maxSize);
    buffer_.remove(0, head.size());
    return head;
}

QByteArray LocalSocket::readAll() { return std::exchange(buffer_, {}); }

// Returns true once the kernel has taken all of `data`. After a failure part of it may already be
// on its way, so repeating the whole write could send that part twice. The socket stays open on
// failure.
bool LocalSocket::write(QByteArrayView data, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    qsizetype sent = 0;
    while (fd_ >= 0 && sent < data.size()) {
        // MSG_NOSIGNAL: a peer that went away is a failed write, not SIGPIPE.
        const ssize_t n = ::send(fd_, data.data() + sent, static_cast<std::size_t>(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Waits for room in the send buffer; when the time runs out, the write fails.
        if (n < 0 && errno == EAGAIN && !deadline.hasExpired() &&
            WaitFor(fd_, POLLOUT, std::chrono::milliseconds(deadline.remainingTime())))
            continue;
        error_ = n < 0 ? errno : EIO;
        return false;
    }
    // Empty data skips the loop, so the result then says only whether the socket is open.
    return fd_ >= 0;
}

// Empties the socket into the buffer. True means that the connection is still open, false that it
// has ended; error_ is set for a failure but not when the peer closed in the ordinary way.
bool LocalSocket::readFromSocket() {
    char block[kReadBlock];
    for (;;) {
        const ssize_t n = ::recv(fd_, block, sizeof block, 0);
        if (n > 0) {
            buffer_.append(block, n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        error_ = errno;
        return false;
    }
}

// Announces new data before the end of the connection, so a reader gets the last bytes before
// disconnected().
void LocalSocket::onReadable() {
    if (fd_ < 0) return;
    const qsizetype before = buffer_.size();
    const bool open = readFromSocket();
    QPointer<LocalSocket> self(this);
    if (buffer_.size() > before) Q_EMIT readyRead();
    // A reader may have closed or deleted the socket meanwhile.
    if (!self || open) return;
    closeAndSignal();
}

// Fills the buffer without sending readyRead(): the caller learns of the data from the result.
// Bytes and the end can arrive together; then disconnected() is sent and the result is still true.
bool LocalSocket::waitForReadyRead(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || !WaitFor(fd_, POLLIN, timeout)) return false;
    const qsizetype before = buffer_.size();
    const bool open = readFromSocket();
    // Kept in a local, since a slot of disconnected() may delete this object.
    const bool came = buffer_.size() > before;
    if (!open) closeAndSignal();
    return came;
}

void LocalSocket::abort() { closeAndSignal(); }

// The descriptor is closed before the signal, so a slot may connect again, and a repeated call
// finds nothing to close and sends no second signal. The buffer is left as it is.
void LocalSocket::closeAndSignal() {
    if (fd_ < 0) return;
    closeDescriptor();
    Q_EMIT disconnected();
}

void LocalSocket::closeDescriptor() {
    if (fd_ >= 0) CloseWatched(fd_, notifier_);
}

LocalServer::LocalServer(QObject* parent) : QObject(parent) {}

LocalServer::~LocalServer() { close(); }

// Ends any earlier listening first. A file already at `path` makes bind() fail and is left in
// place, as it was not created here.
bool LocalServer::listen(const QString& path) {
    close();
    sockaddr_un address;
    if (!AddressOf(path, address)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    // Bound, the file is closed to others before anyone may connect.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    // No one can connect before listen(), so the mode is in force by then. From here on the file
    // is this server's own and is removed on failure.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kListenQueue) != 0) {
        ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalServer::onAcceptable);
    return true;
}

// Takes every waiting connection, then sends one newConnection() for the whole batch: a receiver
// should call nextPendingConnection() until it gives null. The signal comes last, after the
// descriptor and notifier have been used.
void LocalServer::onAcceptable() {
    bool taken = false;
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // A connection given up before it was taken does not stop the others from being
            // accepted.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN) {
                // Out of descriptors, say: the connection stays queued and
                // the socket stays readable. Listening pauses a moment
                // rather than spinning on it.
                notifier_->setEnabled(false);
                // The notifier is the timer's context, so the call is dropped if close() has had
                // it deleted meanwhile.
                QTimer::singleShot(kAcceptPause, notifier_, [notifier = notifier_] { notifier->setEnabled(true); });
            }
            break;
        }
        // The socket is a child of the server and is deleted with it unless given another parent.
        // It is watched from now on, so data may be buffered before anyone fetches it.
        auto* socket = new LocalSocket(this);
        socket->adopt(fd);
        pending_.push_back(socket);
        taken = true;
    }
    if (taken) Q_EMIT newConnection();
}

// Oldest first. The server remains the parent of the socket it hands out.
LocalSocket* LocalServer::nextPendingConnection() {
    if (pending_.empty()) return nullptr;
    LocalSocket* socket = pending_.front();
    pending_.pop_front();
    return socket;
}

// Removes the socket file only after a successful listen(), when the descriptor is set.
// Connections already accepted, fetched or not, stay open.
void LocalServer::close() {
    if (fd_ < 0) return;
    CloseWatched(fd_, notifier_);
    ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}

}  // namespace varkel::platform
