// Typing through the RemoteDesktop portal of xdg-desktop-portal (GNOME, KDE
// and other desktops whose compositor offers no virtual keyboard): a remote
// desktop session with the keyboard only, whose characters go as keysyms
// (NotifyKeyboardKeysym).
//
// The desktop asks the user once, when the first text is typed. The session
// then stays open while the program runs, and the restore token the portal
// hands out is kept in the settings file, so the next start is not asked
// again. A refusal is kept there too: nothing is asked or typed through the
// portal until the user removes it.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/input/typist.h"

class QDBusMessage;
class QDBusError;

namespace varkel::platform {

// The settings that carry the user's answer from one start to the next.
inline constexpr char kPortalRestoreTokenKey[] = "PortalRestoreToken";
inline constexpr char kPortalRefusedKey[] = "PortalTypingRefused";

class PortalTypist : public QObject, public Typist {
    Q_OBJECT
public:
    // Where the answer is kept: a settings value by key (empty: none).
    struct Memory {
        std::function<std::string(const char* key)> read;
        std::function<void(const char* key, const std::string& value)> write;
    };
    using Trace = std::function<void(const std::string& line)>;

    // Null, with the reason in `why`, when the bus has no desktop portal.
    static std::unique_ptr<PortalTypist> open(QDBusConnection bus, Memory memory, Trace trace, std::string& why);
    ~PortalTypist() override;

    // Takes the whole text: it is typed once the session runs, which may
    // need the user's answer first.
    std::size_t typeSome(std::u32string_view text) override;
    std::string failure() const override { return failure_; }

    bool sessionRunning() const { return state_ == State::Running; }

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);
    void onCallDone() {}
    void onCallFailed(const QDBusError& error, const QDBusMessage& call);
    void onSessionClosed();

private:
    enum class State { Idle, Creating, Selecting, Starting, Running };
    PortalTypist(QDBusConnection bus, Memory memory, Trace trace);
    // Calls `method` of the portal as the next step of the session; its
    // answer arrives as a Response signal of a request of our own.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options);
    void sendPending();
    void giveUp(const std::string& why);
    void trace(const std::string& line) const {
        if (trace_) trace_(line);
    }

    QDBusConnection bus_;
    Memory memory_;
    Trace trace_;
    State state_ = State::Idle;
    QDBusObjectPath session_;
    QString requestPath_;
    int requests_ = 0;
    std::deque<unsigned long> pending_;  // keysyms waiting for the session
    std::string failure_;
};

}  // namespace varkel::platform
