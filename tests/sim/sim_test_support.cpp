#include "sim_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <memory>

namespace varkel::sim::test {

std::vector<uint8_t> Command(uint8_t command, uint16_t param, uint8_t length, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> r(64, 0);
    r[0] = 9;
    r[1] = command;
    r[2] = static_cast<uint8_t>(param);
    r[3] = static_cast<uint8_t>(param >> 8);
    r[4] = length;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 59), r.begin() + 5);
    return r;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_sim";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    App();
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace varkel::sim::test
