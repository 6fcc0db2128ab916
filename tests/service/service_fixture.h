// The program on a private session bus with its service published, the
// simulated keyboard plugged in, and a client that records what the
// program tells.
#pragma once

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/keyboard_bus.h"
#include "app/keyboard_service.h"
#include "app/start_up.h"
#include "profiles/profile_edits.h"
#include "support/private_session_bus.h"
#include "support/program_rig.h"

namespace varkel::app {

using testing::WaitFor;

// Collects the PropertiesChanged signals a client receives.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> changes;
    // The last value told for `name`, or an invalid QVariant.
    QVariant last(const QString& name) const {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->contains(name)) return it->value(name);
        return {};
    }
public Q_SLOTS:
    void changed(const QString& interface, const QVariantMap& values, const QStringList&) {
        if (interface == QLatin1String(bus::kInterface)) changes.push_back(values);
    }
};

// Every profile alike, as stored and as shown.
inline bool SameRecords(const ProfileSet& a, const ProfileSet& b) {
    for (int p = 0; p < kProfileCount; ++p)
        if (std::memcmp(&a.profile(p), &b.profile(p), sizeof(ProfileRecord)) != 0 ||
            std::memcmp(&a.stored(p), &b.stored(p), sizeof(ProfileRecord)) != 0)
            return false;
    return true;
}

class KeyboardServiceTest : public ::testing::Test {
protected:
    KeyboardServiceTest() {
        qDBusRegisterMetaType<QMap<QString, uint>>();
        // Each profile with colours of its own, so that the keyboard's
        // memory tells which one was written.
        for (int k = 0; k < kProfileCount; ++k)
            core().profiles.ChangeAsLoaded(k, [&](ProfileRecord& r) { r.keyColours.maps[0].red[5] = 0x10 + k; });
        core().store.SaveProfiles(-1);
    }
    void SetUp() override {
        ASSERT_TRUE(bus_.running()) << bus_.error().toStdString();
        ASSERT_TRUE(rig_.window->buildMainWindow());
        rig_.start();
        ASSERT_TRUE(rig_.plug());
        ASSERT_TRUE(WaitFor([&] { return core().link.idle(); }));
        service_ = std::make_unique<KeyboardService>(core());
        ConnectServiceToWindow(*service_, *rig_.window);
        ASSERT_TRUE(service_->publish(bus_.connect(QStringLiteral("program"))));
        ASSERT_TRUE(WaitFor([&] { return client_.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName)); }));
        ASSERT_TRUE(client_.connect(QString::fromLatin1(bus::kServiceName), QString::fromLatin1(bus::kObjectPath),
                                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                                    &recorder_, SLOT(changed(QString, QVariantMap, QStringList))));
        rig_.model.setRecording(true);
    }

    ProgramCore& core() { return rig_.core; }

    static QDBusMessage Method(const char* name, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName),
                                                           QString::fromLatin1(bus::kObjectPath),
                                                           QString::fromLatin1(bus::kInterface), QString::fromLatin1(name));
        call.setArguments(arguments);
        return call;
    }
    // Sends `call` on `connection` and waits for its answer, the event loop
    // running meanwhile (the service is in this process).
    static QDBusMessage Answer(QDBusConnection connection, const QDBusMessage& call) {
        QDBusPendingCall pending = connection.asyncCall(call);
        QDBusPendingCallWatcher watcher(pending);
        WaitFor([&] { return watcher.isFinished(); }, 10000);
        return watcher.reply();
    }
    QDBusMessage call(const char* name, const QVariantList& arguments = {}) { return Answer(client_, Method(name, arguments)); }
    QVariant property(const char* name) {
        const QDBusMessage reply =
            Answer(client_, QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName),
                                                           QString::fromLatin1(bus::kObjectPath),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"))
                                << QString::fromLatin1(bus::kInterface) << QString::fromLatin1(name));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().front().value<QDBusVariant>().variant();
    }
    // The commands the keyboard received ("02", "05@100/59"), without the
    // live key colour reads of the window.
    std::vector<std::string> wire() const {
        std::vector<std::string> commands;
        for (const std::string& request : testing::ShortWire(rig_.model.recorded()))
            if (request.rfind("get", 0) != 0 && request.rfind("set", 0) != 0) commands.push_back(request);
        return commands;
    }
    // The keyboard holds profile `index` as the program has it.
    bool keyboardHolds(int index) {
        ProfileRecord sealed = core().profiles.profile(index);
        SealRecord(sealed);
        return rig_.model.image() == RecordAreas(sealed);
    }

    testing::PrivateSessionBus bus_;
    testing::ProgramRig rig_;
    std::unique_ptr<KeyboardService> service_;
    QDBusConnection client_ = bus_.connect(QStringLiteral("client"));
    ChangeRecorder recorder_;
};

}  // namespace varkel::app
