// One running program per user. The first instance holds a lock file in the
// user's runtime folder and listens on a local socket beside it; a second
// instance finds the lock taken and sends the first one a message over the
// socket: show your window, or quit. The listener only takes connections
// from processes of its own user (checked with the socket's peer
// credentials), and only the requests it knows by name.
#pragma once

#include "profiles/profile_set.h"

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>

namespace varkel::platform {
class LocalServer;
class LocalSocket;
}

namespace varkel::app {

// What a second instance asks of the first.
enum class InstanceRequest { Show, Quit };

// A request on the wire, one per connection: the program's name, the
// request's and a newline ("varkel:show\n"), all of one size so that one
// read takes it whole.
constexpr int kInstanceRequestSize = 12;
QByteArray EncodeInstanceRequest(InstanceRequest request);
// nullopt unless `bytes` is exactly one known request.
std::optional<InstanceRequest> DecodeInstanceRequest(const QByteArray& bytes);

// The peer of the connected Unix socket `fd` runs as `uid`. False when the
// credentials cannot be read.
bool PeerIsUser(int fd, uid_t uid);
// The process id of the peer of `fd`, or nullopt.
std::optional<pid_t> PeerProcess(int fd);

// The user's runtime folder (XDG_RUNTIME_DIR, or Qt's private fallback),
// owned by the user and closed to others.
QString UserRuntimeFolder();

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock file and the socket.
    explicit InstanceChannel(QString folder, QObject* parent = nullptr);
    ~InstanceChannel() override;

    QString lockPath() const;
    QString socketPath() const;

    // Takes the instance lock; true for the first instance. A lock left by a
    // process that no longer runs is taken over.
    bool claim();
    bool claimed() const;
    // Starts answering second instances. Called once the window exists, so a
    // second instance started earlier finds nobody to talk to and quits.
    bool listen();
    // The user whose processes may talk to the listener; the own user unless
    // changed (tests).
    void setAllowedUser(uid_t uid) { allowedUser_ = uid; }

    // Second instance: sends `request` to the first one. The first
    // instance's process id when it was delivered, else nullopt.
    static std::optional<pid_t> SendToFirst(const QString& folder, InstanceRequest request);

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    void onNewConnection();
    void onReadyRead(platform::LocalSocket* socket);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    platform::LocalServer* server_ = nullptr;
    uid_t allowedUser_;
};

// The first instance as a second one reaches it: connected, and its process
// held by a process descriptor from before any message is sent. Once the
// first instance has ended, its process id may be handed to any new
// process; the descriptor still names the one that ended, so ending the
// first instance can never hit another program.
class FirstInstance {
public:
    // Connects to the first instance listening in `folder`; nullopt when
    // none answers, it runs as another user, or it ended meanwhile.
    static std::optional<FirstInstance> Reach(const QString& folder);
    FirstInstance(FirstInstance&& other) noexcept;
    FirstInstance& operator=(FirstInstance&&) = delete;
    ~FirstInstance();

    pid_t pid() const { return pid_; }
    // Sends `request`; false when it could not be sent.
    bool send(InstanceRequest request);
    // Waits up to `timeout` for the first instance to end, and ends it when
    // it does not.
    void end(std::chrono::milliseconds timeout);

private:
    FirstInstance(std::unique_ptr<platform::LocalSocket> socket, pid_t pid, int process);

    std::unique_ptr<platform::LocalSocket> socket_;
    pid_t pid_;
    int process_;  // the process descriptor, -1 when the system has none
};

}  // namespace varkel::app
