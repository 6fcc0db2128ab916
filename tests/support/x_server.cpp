/*
 * Forks an Xvfb that chooses its own display, and reads the number back through a pipe, whose
 * arrival also shows that the server accepts clients. The object owns the child process and stops
 * and reaps it at the end. UseOwnXServer keeps one such server for the whole process and points
 * the environment at it.
 */
#include "support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace varkel::testing {

XServer::XServer(int width, int height) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    // Built before the fork, so the child need not allocate memory; the defaults give
    // "1280x1024x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "fork failed";
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    if (pid == 0) {
        // The server goes with the test program, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server writes its display number to fd 3 once it takes clients.
        ::dup2(ready[1], 3);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    pid_ = pid;

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        // The time left is worked out anew for each byte, so the ten seconds cover the whole
        // number and not each read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{ready[0], POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        char c;
        const ssize_t n = ::read(ready[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the write end is closed, as when exec failed and the child exited.
        // Otherwise the newline ends the number: "99\n" becomes ":99".
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(ready[0]);
    if (number.empty()) {
        // pid_ stays set, so the destructor still stops and reaps the child, while the empty
        // display_ keeps running() false.
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Waits until the child is reaped, so no zombie remains; a signal that interrupts the wait
    // only restarts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

const XServer* UseOwnXServer(std::string& why) {
    // Lives until the program ends, as the application object does; the
    // server is told to stop when the program's process goes.
    static XServer* server = [] {
        // Runs on the first call only. A failed start is kept too: later calls give the same null
        // and reason without another try, and the environment is left as it was.
        auto* s = new XServer;
        if (s->running()) {
            ::setenv("DISPLAY", s->display().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        return s;
    }();
    why = server->error();
    return server->running() ? server : nullptr;
}

}  // namespace varkel::testing
