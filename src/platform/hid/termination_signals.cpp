/*
 * Carries SIGINT and SIGTERM from the signal handler to the event loop. OnSignal writes the signal
 * number as one byte into a socket pair; the notifier on the other end calls onNotified, which
 * emits received() and quits the application outside signal context.
 */
#include "platform/hid/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varkel::hid {
namespace {

// A signal handler can only reach the program through something static: the
// write end of the pipe, set while a TerminationSignals object exists.
volatile sig_atomic_t g_writeFd = -1;

void OnSignal(int number) {
    const int fd = g_writeFd;
    if (fd < 0) return;
    const unsigned char byte = static_cast<unsigned char>(number);
    // write() is allowed in a signal handler, and as the socket does not block, a full buffer
    // drops the byte rather than stalling the program.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_writeFd >= 0) return;  // another one is active
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    g_writeFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onNotified);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
}

TerminationSignals::~TerminationSignals() {
    // Without a notifier this object installed no handlers, so a second instance leaves the active
    // one's g_writeFd alone.
    if (!notifier_) return;
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    g_writeFd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::onNotified() {
    unsigned char byte = 0;
    while (::read(fds_[0], &byte, 1) == 1) {
        Q_EMIT received(byte);
        QCoreApplication::quit();
    }
}

}  // namespace varkel::hid
