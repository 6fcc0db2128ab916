/*
 * Builds a command report, parameter low byte first; unused bytes stay zero, and data beyond 59
 * bytes is cut off to fit the report.
 */
#include "sim_test_support.h"

#include <algorithm>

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

}  // namespace varkel::sim::test
