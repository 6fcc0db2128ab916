#include "status_notifier_watcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <filesystem>

#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace varkel::testing {
namespace {

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";

}  // namespace

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // An item names either its bus name or only its object path; then the
    // caller's bus name is the item's.
    const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
    items_.append(name);
    Q_EMIT StatusNotifierItemRegistered(name);
}

PrivateSessionBus::PrivateSessionBus(const SwaySession& session) {
    if (!session.running()) {
        error_ = "no session";
        return;
    }
    // The session's configuration, but open to the test (root, maybe) too.
    const std::string socket = session.runtimeFolder() + "/bus";
    const std::string config = session.homeFolder() + "/bus.conf";
    WriteText(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:path=" + socket + "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow user=\"*\"/>\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "</busconfig>\n");
    session.handOver(config);
    daemon_ = session.start({"dbus-daemon", "--nofork", "--config-file=" + config}, {},
                            session.homeFolder() + "/bus.log");
    address_ = "unix:path=" + socket;
    CoreApp();
    // The daemon takes connections once its socket exists.
    if (!WaitFor([&] { return std::filesystem::exists(socket); }, 10000)) {
        error_ = "dbus-daemon did not start: " + ReadText(session.homeFolder() + "/bus.log");
        return;
    }
    name_ = QStringLiteral("varkel-test-bus");
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address_), name_);
    if (!bus.isConnected()) {
        error_ = "cannot connect to the bus: " + bus.lastError().message().toStdString();
        return;
    }
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QString::fromLatin1(kWatcherService))) {
        error_ = "cannot offer the watcher: " + bus.lastError().message().toStdString();
        return;
    }
    connected_ = true;
}

PrivateSessionBus::~PrivateSessionBus() {
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
}

QDBusConnection PrivateSessionBus::connection() const { return QDBusConnection(name_); }

std::optional<PrivateSessionBus::ToolTip> PrivateSessionBus::itemToolTip(const QString& service) const {
    QDBusMessage get = QDBusMessage::createMethodCall(service, QString::fromLatin1(kItemPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kItemInterface) << QStringLiteral("ToolTip");
    const QDBusMessage reply = connection().call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // (s a(iiay) s s): icon name, icon pixmaps, title, text.
    const QDBusArgument value = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    ToolTip tip;
    QString iconName;
    value.beginStructure();
    value >> iconName;
    value.beginArray();
    while (!value.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        value.beginStructure();
        value >> width >> height >> pixels;
        value.endStructure();
    }
    value.endArray();
    value >> tip.title >> tip.text;
    value.endStructure();
    return tip;
}

bool PrivateSessionBus::activateItem(const QString& service) const {
    QDBusMessage activate = QDBusMessage::createMethodCall(service, QString::fromLatin1(kItemPath),
                                                           QString::fromLatin1(kItemInterface),
                                                           QStringLiteral("Activate"));
    activate << 0 << 0;
    return connection().call(activate).type() == QDBusMessage::ReplyMessage;
}

}  // namespace varkel::testing
