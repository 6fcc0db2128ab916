// The accessible tree as atspi_probe lists it, and the rule every listing
// is held to: what acts or takes the focus says what it is and its name.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varkel::testing {

// One object of the accessible tree.
struct AccessibleNode {
    int depth = 0;
    std::string role, name, states, actions, description, value;

    bool has(const std::string& state) const { return (',' + states + ',').find(',' + state + ',') != std::string::npos; }
    bool acts() const { return !actions.empty(); }
};

// atspi_probe's "tree" output: one tab-separated line per object.
inline std::vector<AccessibleNode> ParseTree(const std::string& listing) {
    std::vector<AccessibleNode> nodes;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        if (f.size() < 7) continue;
        nodes.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4], f[5], f[6]});
    }
    return nodes;
}

inline std::string Listing(const std::vector<AccessibleNode>& nodes) {
    std::string out;
    for (const AccessibleNode& n : nodes)
        out += std::string(2 * n.depth, ' ') + n.role + " '" + n.name + "' [" + n.states + "] {" + n.actions + "}\n";
    return out;
}

// Every object that acts or takes the focus has a role other than filler
// and a name.
inline void ExpectEveryControlNamed(const std::vector<AccessibleNode>& nodes, const std::string& where) {
    for (const AccessibleNode& n : nodes) {
        if (!n.acts() && !n.has("focusable")) continue;
        EXPECT_NE(n.role, "filler") << where << ": " << n.name;
        EXPECT_NE(n.role, "unknown") << where << ": " << n.name;
        EXPECT_FALSE(n.name.empty()) << where << ": an unnamed " << n.role;
    }
}

}  // namespace varkel::testing
