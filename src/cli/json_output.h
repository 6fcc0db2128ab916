// Printing of the JSON that the show commands produce.
#pragma once

#include <iostream>
#include <nlohmann/json.hpp>

namespace varkel {

inline void PrintJson(const nlohmann::ordered_json& value) {
    // Texts come from UTF-16 fields and are valid UTF-8; replace anything
    // else rather than fail half-way through the output.
    std::cout << value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace varkel
