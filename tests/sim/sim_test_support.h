// Report builders shared by the simulated keyboard's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace varkel::sim::test {

// Output report 9: command, 16-bit parameter, length and data, 64 bytes.
std::vector<uint8_t> Command(uint8_t command, uint16_t param = 0, uint8_t length = 0,
                             const std::vector<uint8_t>& data = {});

}  // namespace varkel::sim::test
