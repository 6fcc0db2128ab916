// Report builders and waiting helpers shared by the simulated keyboard's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class QCoreApplication;

namespace varkel::sim::test {

// Output report 9: command, 16-bit parameter, length and data, 64 bytes.
std::vector<uint8_t> Command(uint8_t command, uint16_t param = 0, uint8_t length = 0,
                             const std::vector<uint8_t>& data = {});

// The QCoreApplication the event-driven tests need (made once).
QCoreApplication& App();

// Runs the event loop until `done` holds or `timeoutMs` passed; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace varkel::sim::test
