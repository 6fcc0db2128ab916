// A keyboard node that refuses one of the requests of the open or the
// first feature read, as a node does whose keyboard is pulled out at that
// moment (ENODEV), or one that answers the request with an error and stays.
// Shared by the tool's and the program's tests.
#pragma once

#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

namespace varkel::testing {

struct NodeRefusal {
    const char* name;  // a test name: letters, digits and underscores
    unsigned long request;
    int error;
    bool removes;  // the keyboard is pulled out while the request runs

    // What the keyboard's owner is told when the open fails.
    std::string openFailure() const {
        return removes ? "gone: the device was unplugged" : std::string(std::strerror(error));
    }
};

inline const NodeRefusal kNodeRefusals[] = {
    {"DescriptorSizeRemoved", HIDIOCGRDESCSIZE, ENODEV, true},
    {"DescriptorSizeNotHidraw", HIDIOCGRDESCSIZE, ENOTTY, false},
    {"RawInfoRemoved", HIDIOCGRAWINFO, ENODEV, true},
    {"RawInfoFails", HIDIOCGRAWINFO, EIO, false},
    {"FirstFeatureReadRemoved", HIDIOCGFEATURE(0), ENODEV, true},
};

inline bool RefusedInTheOpen(const NodeRefusal& r) { return r.request != HIDIOCGFEATURE(0); }

inline std::ostream& operator<<(std::ostream& out, const NodeRefusal& r) { return out << r.name; }

}  // namespace varkel::testing
