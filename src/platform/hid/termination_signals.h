// Ends the application's event loop on SIGINT and SIGTERM, so that objects
// are destroyed the normal way (a VirtualHidServer then removes its socket
// file). Usage in a daemon's main():
//   QCoreApplication app(argc, argv);
//   TerminationSignals signals;   // before app.exec()
//   VirtualHidServer server(...); server.plug("keyboard");
//   return app.exec();            // returns after SIGINT/SIGTERM
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace varkel::hid {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Only one may exist at a time; it restores the previous handlers when
    // it goes.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // Emitted on the event loop's thread after the signal; by default the
    // application's quit() follows.
    void received(int signalNumber);

private:
    void onNotified();

    int fds_[2] = {-1, -1};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace varkel::hid
