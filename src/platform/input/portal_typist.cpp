/*
 * Turns text into keysyms and has the RemoteDesktop portal press them, opening a session on the
 * way. typeSome queues keysyms and, from Idle, starts the chain CreateSession, SelectDevices,
 * Start. Each answer arrives as a signal in onResponse, which learns from state_ which step was
 * answered and sends the next. Keys go out only once the session runs, so earlier text waits in
 * pending_. giveUp drops the queue and returns to Idle, from where a later text can start over.
 */
#include "platform/input/portal_typist.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include "platform/input/character_keysym.h"

namespace varkel::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint kKeyboardDevice = 1;
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;
constexpr uint kReleased = 0;
constexpr uint kPressed = 1;

}  // namespace

std::unique_ptr<PortalTypist> PortalTypist::open(QDBusConnection bus, Memory memory, Trace trace, std::string& why) {
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon) {
        why = "no session bus";
        return nullptr;
    }
    // The portal is often started by the bus on its first call.
    if (!daemon->isServiceRegistered(kService).value() && !daemon->activatableServiceNames().value().contains(kService)) {
        why = "the session bus has no desktop portal (" + kService.toStdString() + ")";
        return nullptr;
    }
    return std::unique_ptr<PortalTypist>(new PortalTypist(std::move(bus), std::move(memory), std::move(trace)));
}

PortalTypist::PortalTypist(QDBusConnection bus, Memory memory, Trace trace)
    : bus_(std::move(bus)), memory_(std::move(memory)), trace_(std::move(trace)) {}

PortalTypist::~PortalTypist() {
    // NoBlock sends the call without waiting for a reply, so destruction does not hang on the
    // portal.
    if (state_ == State::Running)
        bus_.call(QDBusMessage::createMethodCall(kService, session_.path(), kSession, QStringLiteral("Close")),
                  QDBus::NoBlock);
}

std::size_t PortalTypist::typeSome(std::u32string_view text) {
    // Looked up on each call instead of being cached here; any non-empty value counts as a
    // refusal.
    if (memory_.read && !memory_.read(kPortalRefusedKey).empty()) {
        failure_ = "typing through the RemoteDesktop portal was refused; remove " + std::string(kPortalRefusedKey) +
                   " from the settings file to be asked again";
        return 0;
    }
    // Characters without a keysym are dropped here but still counted in the result, so the caller
    // does not offer them again.
    for (char32_t c : text)
        if (const unsigned long sym = KeysymOfCharacter(c)) pending_.push_back(sym);
    // In the states between Idle and Running neither branch applies: the keysyms just join the
    // queue that the running session will send.
    if (state_ == State::Running) {
        sendPending();
    } else if (state_ == State::Idle) {
        state_ = State::Creating;
        request(QStringLiteral("CreateSession"), {},
                {{QStringLiteral("session_handle_token"), QStringLiteral("varkel%1").arg(requests_)}});
    }
    return text.size();
}

void PortalTypist::request(const QString& method, QList<QVariant> arguments, QVariantMap options) {
    // The request's object path is known before the call, so the answer
    // cannot come before we listen for it.
    const QString token = QStringLiteral("varkel%1").arg(++requests_);
    // The portal derives the path from the caller's unique bus name without its colon and with
    // dots as underscores: ":1.42" and token "varkel1" give ".../request/1_42/varkel1".
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // One request is awaited at a time. Without this, a late answer to an earlier request could be
    // taken for the current step's.
    if (!requestPath_.isEmpty())
        bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    requestPath_ = kObject + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    bus_.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    // Has to be the token used in requestPath_, because the portal builds the request's path from
    // it.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kRemoteDesktop, method);
    arguments << options;
    call.setArguments(arguments);
    // The direct reply only acknowledges the call and the outcome follows as the Response signal,
    // which is why onCallDone is empty while a failure is handled.
    bus_.callWithCallback(call, this, SLOT(onCallDone()), SLOT(onCallFailed(QDBusError, QDBusMessage)));
}

void PortalTypist::onResponse(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2) return;
    const uint response = args[0].toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(args[1]);
    // Only a cancelled Start is remembered as a refusal. A cancel in an earlier step falls to the
    // general failure below, and a later text may try again.
    if (response == kResponseCancelled && state_ == State::Starting) {
        if (memory_.write) memory_.write(kPortalRefusedKey, "1");
        giveUp("typing through the RemoteDesktop portal was refused by the user; the refusal is kept in the "
                "settings file (" + std::string(kPortalRefusedKey) + ")");
        return;
    }
    if (response != kResponseSuccess) {
        giveUp("the RemoteDesktop portal ended the session's " +
                std::string(state_ == State::Creating ? "creation" : state_ == State::Selecting ? "device choice" : "start") +
                " (response " + std::to_string(response) + ")");
        return;
    }
    // state_ names the step just answered; each case advances it before sending the next request,
    // so the next answer finds the right case.
    switch (state_) {
    case State::Creating: {
        session_ = QDBusObjectPath(results.value(QStringLiteral("session_handle")).toString());
        bus_.connect(kService, session_.path(), kSession, QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
        QVariantMap options{{QStringLiteral("types"), QVariant::fromValue(kKeyboardDevice)},
                            {QStringLiteral("persist_mode"), QVariant::fromValue(kPersistUntilRevoked)}};
        // A stored token lets the portal restore the earlier permission; with none stored the
        // option is left out.
        if (memory_.read)
            if (const std::string token = memory_.read(kPortalRestoreTokenKey); !token.empty())
                options.insert(QStringLiteral("restore_token"), QString::fromStdString(token));
        state_ = State::Selecting;
        request(QStringLiteral("SelectDevices"), {QVariant::fromValue(session_)}, options);
        break;
    }
    case State::Selecting:
        state_ = State::Starting;
        request(QStringLiteral("Start"), {QVariant::fromValue(session_), QString()}, {});
        break;
    case State::Starting: {
        // A token serves once: the one handed out now replaces the last.
        const QString token = results.value(QStringLiteral("restore_token")).toString();
        if (!token.isEmpty() && memory_.write) memory_.write(kPortalRestoreTokenKey, token.toStdString());
        // A bit test, as the result is a mask: 3 passes, 2 gives up. A result without "devices"
        // falls back to the keyboard bit and passes.
        if ((results.value(QStringLiteral("devices"), kKeyboardDevice).toUInt() & kKeyboardDevice) == 0) {
            giveUp("the RemoteDesktop portal gave no keyboard");
            return;
        }
        // Set before the keys are sent, so that a failing key call is only traced by onCallFailed
        // and does not end the attempt.
        state_ = State::Running;
        trace("text key: typing through the RemoteDesktop portal");
        sendPending();
        break;
    }
    case State::Idle:
    case State::Running:
        break;
    }
}

// Each keysym is pressed and released before the next one, and the calls share one bus connection,
// which keeps their order. Replies are not awaited, so the queue is empty on return even if some
// calls fail later.
void PortalTypist::sendPending() {
    for (; !pending_.empty(); pending_.pop_front()) {
        // The portal takes a signed 32-bit keysym; the largest one KeysymOfCharacter gives,
        // 0x0110FFFF, fits.
        const int keysym = static_cast<int>(pending_.front());
        for (uint state : {kPressed, kReleased}) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(kService, kObject, kRemoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
            call << QVariant::fromValue(session_) << QVariantMap() << keysym << state;
            bus_.callWithCallback(call, this, SLOT(onCallDone()), SLOT(onCallFailed(QDBusError, QDBusMessage)));
        }
    }
}

void PortalTypist::onCallFailed(const QDBusError& error, const QDBusMessage& call) {
    const std::string what = call.member().toStdString() + " failed: " + error.message().toStdString();
    // In a running session a failure costs one key event. Before that it breaks the chain of
    // steps, so the whole attempt is given up.
    if (state_ == State::Running) {
        trace("text key: the RemoteDesktop portal: " + what);
        return;
    }
    giveUp("the RemoteDesktop portal: " + what);
}

void PortalTypist::onSessionClosed() {
    // Closed by the desktop (the user revoked it): the next text asks anew.
    state_ = State::Idle;
    trace("text key: the RemoteDesktop session was closed by the desktop");
}

void PortalTypist::giveUp(const std::string& why) {
    failure_ = why;
    pending_.clear();
    state_ = State::Idle;
    trace("text key: nothing typed: " + why);
}

}  // namespace varkel::platform
