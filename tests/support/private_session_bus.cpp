/*
 * Runs a dbus-daemon for the lifetime of one object, so that tests can talk over a session bus
 * apart from the user's. The constructor writes a configuration into a temporary folder, starts
 * the daemon on it and keeps the address it prints, which connect() then uses. If a step fails,
 * the constructor returns early with the reason in `error_` and `address_` unset.
 */
#include "support/private_session_bus.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>

#include "support/temp_folder.h"

namespace varkel::testing {

PrivateSessionBus::PrivateSessionBus() : folder_(std::make_unique<TempFolder>()) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    const auto config = *folder_ / "bus.conf";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir=" << folder_->path().string() << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProgram(daemon);
    // Without forking, the daemon stays the direct child that the destructor can stop; descriptor
    // 1 sends the address to the output read below.
    daemon_->setArguments({QStringLiteral("--config-file=") + QString::fromStdString(config.string()),
                           QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    daemon_->start();
    // The daemon prints its address once it listens.
    if (!daemon_->waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon does not start: ") + daemon_->errorString();
        return;
    }
    QByteArray line;
    // The address may arrive in pieces, so reading goes on until a newline. The five seconds apply
    // to each wait, not to the whole loop, which also ends if the daemon exits.
    while (!line.contains('\n') && daemon_->state() == QProcess::Running && daemon_->waitForReadyRead(5000))
        line += daemon_->readAllStandardOutput();
    if (!line.contains('\n')) {
        error_ = QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(daemon_->readAllStandardError());
        return;
    }
    address_ = QString::fromLocal8Bit(line.left(line.indexOf('\n')).trimmed());
}

PrivateSessionBus::~PrivateSessionBus() {
    // `daemon_` is null when no executable was found. The last wait collects a killed process and
    // returns at once if terminate() was enough.
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000)) daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    // Qt keeps connections by name: the same name on another bus must not
    // find the connection to this one.
    return QDBusConnection::connectToBus(address_, name + QLatin1Char('@') + address_);
}

}  // namespace varkel::testing
