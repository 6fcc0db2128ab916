/*
 * Plays a USB keyboard, and optionally a mouse, to the program under test: umockdev supplies the
 * sysfs devices and uevents, and one Unix socket per hidraw node supplies its I/O. A server thread
 * polls the node sockets, turns each request into a call on the firmware model, and sends the
 * model's input reports to the open readers. Tests steer the same state from their own threads
 * under lock_, and an eventfd makes the server look again at what to poll. Faults, removals and
 * modelled wire delays are applied on the way through. The preloads must be in place before a
 * program opens a node.
 */
#include "support/keyboard_fixture.h"

#include <umockdev.h>

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sim/firmware_hid_device.h"

namespace varkel::testing {
namespace {

// The boot keyboard of the USB HID class: modifiers, a reserved byte and six
// key codes in; five LEDs out. No report ids, no vendor usage page.
const std::vector<uint8_t> kBootKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// A three-button mouse with X and Y.
const std::vector<uint8_t> kMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03,
    0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01,
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06,
    0xC0, 0xC0};

// These values are part of the wire format: read() in the node preload strips this first byte and
// turns a message of kind 1 into a failed read.
constexpr uint8_t kReport = 0;
constexpr uint8_t kError = 1;

// The digit count is a minimum width, not a limit: 0x46D with 4 digits gives "046D", and 0x110
// with 1 digit still gives "110".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A NULL-terminated list of C strings for umockdev.
class StringList {
public:
    // The pointers refer into items_, so they are taken once all the strings are stored; changing
    // items_ later would leave them dangling. An empty list still holds the final null, which is
    // what umockdev needs to see where it ends.
    StringList(std::initializer_list<std::string> items) : items_(items) {
        for (std::string& s : items_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    gchar** get() { return pointers_.data(); }

private:
    std::vector<std::string> items_;
    std::vector<gchar*> pointers_;
};

// Takes ownership of a string umockdev allocated: copies it, frees it, and gives an empty string
// for null.
std::string TakeString(gchar* s) {
    std::string result = s ? s : "";
    g_free(s);
    return result;
}

// Sends one message, with a descriptor attached when fd is not negative. The receiver gets its own
// duplicate, so the caller still owns fd and has to close it. MSG_NOSIGNAL turns a vanished peer
// into a false result; without it SIGPIPE would end the test program.
bool SendWithFd(int socket, const void* bytes, size_t n, int fd) {
    iovec part{const_cast<void*>(bytes), n};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))];
    if (fd >= 0) {
        message.msg_control = space;
        message.msg_controllen = sizeof space;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    return ::sendmsg(socket, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

// Lays out the answer as the preload unpacks it: result in bytes 0 to 3, errno in bytes 4 to 7,
// then the data. Open is the exception and is answered with a bare 32-bit error.
void Reply(int socket, int32_t result, int32_t error, const void* bytes = nullptr, size_t n = 0) {
    std::vector<uint8_t> message(8 + n);
    std::memcpy(message.data(), &result, 4);
    std::memcpy(message.data() + 4, &error, 4);
    if (n) std::memcpy(message.data() + 8, bytes, n);
    SendWithFd(socket, message.data(), message.size(), -1);
}

}  // namespace

// One hidraw node. A removed node is marked gone and kept until the fixture is destroyed, because
// open connections still point to it; plugging in again makes new nodes beside the old ones.
struct KeyboardFixture::Node {
    std::string name;     // "hidraw1"
    std::string sysfs;    // the hidraw device's sysfs path
    std::vector<uint8_t> descriptor;
    bool vendor = false;  // the keyboard's vendor interface (talks to the model)
    bool keyboard = true;
    bool gone = false;
    int listenFd = -1;
};

// One open of a node by the program. A control of -1 marks it as closed, and serve() deletes it at
// the end of that pass.
struct KeyboardFixture::Connection {
    Node* node = nullptr;
    int control = -1;
    int data = -1;  // our end of the reader's socket; -1 before open
};

// An empty answer means that both preloads are named in LD_PRELOAD; otherwise it is the reason to
// report.
std::string KeyboardFixture::Unavailable() {
    const char* preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev-preload") || !std::strstr(preload, "hidraw_node_shim"))
        return "needs LD_PRELOAD with the node preload and umockdev's preload (run through ctest)";
    return {};
}

namespace {
constexpr char kRestartedMark[] = "VARKEL_UNDER_FIXTURE_PRELOADS";
}

// The loader reads LD_PRELOAD only when a program starts, so the process replaces itself with the
// same arguments. The node preload goes first so that it sees each open before umockdev does. The
// mark in the environment stops a second restart if the preloads are still not found. Coming back
// from execv means it failed, and the program carries on without them.
void KeyboardFixture::RunUnderPreloads(char** argv, const char* nodeShim) {
    if (Unavailable().empty() || StartedUnderPreloads()) return;
    const std::string preload = std::string(nodeShim) + ":libumockdev-preload.so.0";
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv(kRestartedMark, "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("cannot start again under the keyboard fixture's preloads");
}

bool KeyboardFixture::StartedUnderPreloads() { return std::getenv(kRestartedMark) != nullptr; }

// Sets the timer slack of the calling thread to 1 ns, since the default lets the kernel wake a
// sleeper some 50 microseconds late. It holds per thread, so the thread that does the sleeping has
// to call it.
void WireLatency::SleepPrecisely() { ::prctl(PR_SET_TIMERSLACK, 1UL); }

// Sleeps until the output has crossed the wire and returns that moment. The delay counts from the
// write itself: with 1 ms of latency, a write made at 10.0 and picked up at 10.3 is waited on for
// 0.7 ms and arrives at 11.0.
WireLatency::Clock::time_point WireLatency::outputArrives(Clock::time_point sent) {
    using std::chrono::duration;
    // A host turn runs from the last report's arrival to the next write. There is none before the
    // first report, nor for a write made before that report arrived.
    if (lastInput_ != Clock::time_point{} && sent > lastInput_)
        stamps_.hostTurnUs.push_back(duration<double, std::micro>(sent - lastInput_).count());
    const Clock::time_point arrived = sent + output_;
    if (output_.count() > 0) std::this_thread::sleep_until(arrived);
    return arrived;
}

// Reports cross one after the other. With 1 ms of latency, two reports sent at 5 arrive at 6 and
// 7, while one sent at 10 finds the wire free and arrives at 11. Without input latency nothing is
// stamped, so no host turns are recorded either.
void WireLatency::inputArrives(Clock::time_point sent) {
    if (input_.count() <= 0) return;
    inputFree_ = std::max(sent, inputFree_) + input_;
    std::this_thread::sleep_until(inputFree_);
    lastInput_ = Clock::now();
    // How much later than planned this thread woke, so that a test can tell the machine's own
    // delay from the modelled one.
    stamps_.lateWakeUs.push_back(std::chrono::duration<double, std::micro>(lastInput_ - inputFree_).count());
}

// The wire delays are read from options_ after the argument has been moved into it, so options_
// must stay declared before wire_.
KeyboardFixture::KeyboardFixture(KeyboardFixtureOptions options)
    : options_(std::move(options)), wire_(options_.outputLatencyMs, options_.inputLatencyMs) {
    if (options_.vendorDescriptor.empty()) options_.vendorDescriptor = sim::KeyboardReportDescriptor();
    testbed_ = umockdev_testbed_new();
    nodeFolder_ = TakeString(umockdev_testbed_get_root_dir(testbed_)) + "/hidraw-nodes";
    std::filesystem::create_directories(nodeFolder_);
    // The node preload reads this variable at each open, so it must be set before the program
    // looks for a node.
    setenv("VARKEL_HIDRAW_NODES", nodeFolder_.c_str(), 1);
    // nowMs() subtracts startMs_, which therefore has to be zero until this assignment; from here
    // on the model's time counts from the fixture's start.
    startMs_ = nowMs();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because serve() uses the members set above. The constructor then waits until
    // the thread has published its id, so a test can rely on serverThreadId_.
    server_ = std::thread([this] { serve(); });
    while (serverThreadId_ < 0) std::this_thread::yield();
}

// The server thread is joined before anything is freed, since it uses the nodes and connections.
// The wake is needed because it may be sitting in a poll without a timeout.
KeyboardFixture::~KeyboardFixture() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake();
    server_.join();
    for (Connection* c : connections_) closeConnection(*c);
    for (Connection* c : connections_) delete c;
    for (Node* n : nodes_) {
        if (n->listenFd >= 0) ::close(n->listenFd);
        delete n;
    }
    ::close(wakeFd_);
    unsetenv("VARKEL_HIDRAW_NODES");
    g_object_unref(testbed_);
}

int64_t KeyboardFixture::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() - startMs_;
}

// Makes the poll in serve() return so that it rebuilds its list. A failed write can be ignored: it
// means the counter is full, and then the descriptor is readable anyway.
void KeyboardFixture::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

// ---- sysfs and uevents

void KeyboardFixture::plug() {
    // Held until the whole device exists. A program that reacts to an early uevent can already
    // connect, as the node sockets queue connections, but its open is answered only once the
    // server thread gets the lock.
    std::lock_guard guard(lock_);
    if (plugged_) return;
    const auto& o = options_;
    const std::string vid = Hex(o.vendorId, 4);
    const std::string pid = Hex(o.productId, 4);
    StringList usbAttributes{"idVendor", vid, "idProduct", pid, "bcdDevice", Hex(o.release, 4),
                             "manufacturer", o.manufacturer, "product", o.product, "busnum", "1", "devnum", "7"};
    StringList usbProperties{"DEVTYPE", "usb_device", "PRODUCT", vid + "/" + pid + "/" + Hex(o.release, 1),
                             "BUSNUM", "001", "DEVNUM", "007"};
    const std::string usb =
        TakeString(umockdev_testbed_add_devicev(testbed_, "usb", "1-1", nullptr, usbAttributes.get(),
                                                usbProperties.get()));
    sysfsPaths_ = {usb};
    // The kernel's form of a HID id: bus 3 (USB), then vendor and product padded to eight digits,
    // as in 0003:0000046D:0000C077. The hid device's own name below reuses the first four
    // characters.
    const std::string hidId = "0003:0000" + vid + ":0000" + pid;
    // Interface 0 is the boot keyboard and interface 1 the vendor interface; only the second one
    // reaches the firmware model.
    for (int number : {0, 1}) {
        StringList interfaceAttributes{"bInterfaceNumber", "0" + std::to_string(number), "bInterfaceClass", "03",
                                       "bInterfaceSubClass", number == 0 ? "01" : "00",
                                       "bInterfaceProtocol", number == 0 ? "01" : "00"};
        StringList interfaceProperties{"DEVTYPE", "usb_interface", "INTERFACE", "3/0/0"};
        const std::string interface = TakeString(umockdev_testbed_add_devicev(
            testbed_, "usb", ("1-1:1." + std::to_string(number)).c_str(), usb.c_str(), interfaceAttributes.get(),
            interfaceProperties.get()));
        StringList hidAttributes{};
        StringList hidProperties{"HID_ID", hidId, "HID_NAME", o.manufacturer + " " + o.product,
                                 "HID_PHYS", "usb-0000:00:14.0-1/input" + std::to_string(number), "HID_UNIQ", "",
                                 "MODALIAS", "hid:b0003g0001v0000" + vid + "p0000" + pid};
        const std::string hid = TakeString(umockdev_testbed_add_devicev(
            testbed_, "hid", (hidId.substr(0, 4) + ":" + vid + ":" + pid + ".000" + std::to_string(number + 1)).c_str(),
            interface.c_str(), hidAttributes.get(), hidProperties.get()));
        auto descriptor = number == 0 ? kBootKeyboardDescriptor : options_.vendorDescriptor;
        // Set as binary with its length because a descriptor contains zero bytes. It has to come
        // before addNode(), whose uevent invites the program to read it.
        umockdev_testbed_set_attribute_binary(testbed_, hid.c_str(), "report_descriptor", descriptor.data(),
                                              static_cast<gint>(descriptor.size()));
        // Parents are stored before their children, and addNode() appends the hidraw device after
        // both; unplug() relies on this order when it walks the list backwards.
        sysfsPaths_.push_back(interface);
        sysfsPaths_.push_back(hid);
        addNode("hidraw" + std::to_string(number), hid, number == 1);
    }
    // umockdev has sent each device's "add" as it made it.
    plugged_ = true;
    unpluggedByFault_ = false;
    // The new listening sockets are not in the poll set until serve() goes round again.
    wake();
}

void KeyboardFixture::plugOtherDevice() {
    std::lock_guard guard(lock_);
    if (otherPlugged_) return;
    StringList none{};
    StringList hidProperties{"HID_ID", "0003:0000046D:0000C077", "HID_NAME", "Other Mouse", "HID_PHYS",
                             "usb-0000:00:14.0-2/input0", "HID_UNIQ", ""};
    const std::string hid =
        TakeString(umockdev_testbed_add_devicev(testbed_, "hid", "0003:046D:C077.0009", nullptr, none.get(),
                                                hidProperties.get()));
    umockdev_testbed_set_attribute_binary(testbed_, hid.c_str(), "report_descriptor",
                                          const_cast<uint8_t*>(kMouseDescriptor.data()),
                                          static_cast<gint>(kMouseDescriptor.size()));
    addNode("hidraw2", hid, false);
    nodes_.back()->keyboard = false;
    otherPlugged_ = true;
    wake();
}

// Needs lock_ held by the caller. The stale socket file is unlinked first, as bind fails on a path
// that exists.
void KeyboardFixture::addNode(const std::string& name, const std::string& hidPath, bool vendor) {
    auto* node = new Node;
    node->name = name;
    node->vendor = vendor;
    node->descriptor = vendor ? options_.vendorDescriptor : (name == "hidraw2" ? kMouseDescriptor : kBootKeyboardDescriptor);
    // umockdev announces a device ("add") as it creates it, and a program
    // may look at it at once: the node answers from the start, and the
    // `device` link to the hid device (which real sysfs has and umockdev
    // does not make) is there before the device.
    node->listenFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = nodeFolder_ + "/" + name;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ::unlink(socketPath.c_str());
    if (::bind(node->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(node->listenFd, 16) != 0)
        std::perror("keyboard fixture: node socket");
    // hidPath begins with "/sys", which the testbed's own sys directory replaces, hence the 4
    // characters dropped.
    const std::filesystem::path folder = TakeString(umockdev_testbed_get_sys_dir(testbed_)) + hidPath.substr(4) + "/" + name;
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink("..", folder / "device");
    // The minor number is what follows "hidraw" in the name: "hidraw1" gives 241:1.
    StringList attributes{"dev", std::string("241:") + name.substr(6)};
    StringList properties{"DEVNAME", "/dev/" + name, "MAJOR", "241", "MINOR", name.substr(6)};
    node->sysfs = TakeString(umockdev_testbed_add_devicev(testbed_, "hidraw", name.c_str(), hidPath.c_str(),
                                                          attributes.get(), properties.get()));
    if (node->keyboard) sysfsPaths_.push_back(node->sysfs);
    nodes_.push_back(node);
}

// Also called by the server thread from inside a request, with lock_ already held, so lock_ must
// allow its owner to take it again.
void KeyboardFixture::unplug() {
    std::lock_guard guard(lock_);
    if (!plugged_) return;
    plugged_ = false;
    removedAt_ = std::chrono::steady_clock::now();
    // The nodes go before the uevents, so a program that reacts to a "remove" can no longer open
    // them.
    removeNodes();
    // Children first, as the kernel sends them.
    for (auto it = sysfsPaths_.rbegin(); it != sysfsPaths_.rend(); ++it) {
        umockdev_testbed_uevent(testbed_, it->c_str(), "remove");
        umockdev_testbed_remove_device(testbed_, it->c_str());
    }
    sysfsPaths_.clear();
    wake();
}

// Leaves the other device's node alone. With the socket file gone, the preload no longer claims
// the path and passes an open on to the next library.
void KeyboardFixture::removeNodes() {
    for (Node* n : nodes_) {
        if (!n->keyboard || n->gone) continue;
        n->gone = true;
        ::unlink((nodeFolder_ + "/" + n->name).c_str());
    }
    // A reader of a removed node sees its end (EIO); our end stays open until
    // the program closes the node.
    for (Connection* c : connections_)
        if (c->node->gone && c->data >= 0) ::shutdown(c->data, SHUT_RDWR);
}

bool KeyboardFixture::plugged() const {
    std::lock_guard guard(lock_);
    return plugged_;
}

// ---- the tests' handles

void KeyboardFixture::withModel(const std::function<void(sim::FirmwareModel&)>& f) {
    std::lock_guard guard(lock_);
    f(model_);
    modelStep_ = WireLatency::Clock::now();
    deliverEvents();
}

void KeyboardFixture::pressKey(int key) {
    withModel([key](sim::FirmwareModel& m) { m.pressKey(key); });
}

// Goes straight to the readers, past the model, the wire delays and the read faults.
void KeyboardFixture::sendRawInput(const std::vector<uint8_t>& bytes) {
    std::lock_guard guard(lock_);
    sendToReaders(kReport, bytes.data(), bytes.size());
}

// Counts from this call and strikes once: with nth 2 the next matching operation succeeds, the one
// after fails, and the fault is dropped.
void KeyboardFixture::failNth(NodeOp op, int nth, int error) {
    std::lock_guard guard(lock_);
    faults_.push_back({op, nth, error, 0});
}

// Only the request's number is kept, so a feature request matches whatever buffer length is
// encoded in it.
void KeyboardFixture::failRequest(unsigned long request, int error, bool removes) {
    std::lock_guard guard(lock_);
    faults_.push_back({NodeOp::Ioctl, 1, error, 0, static_cast<int>(_IOC_NR(request)), removes});
}

// Stays in force for the keyboard's nodes until it is set back to 0.
void KeyboardFixture::failOpens(int error) {
    std::lock_guard guard(lock_);
    openError_ = error;
}

void KeyboardFixture::shortenFeatureAnswers(int bytes) {
    std::lock_guard guard(lock_);
    featureShortBy_ = bytes;
}

// Counts from now: after 3 outputs, n = 2 sets the mark at 5, and the write that would have been
// the fifth finds the node gone. n must be at least 1.
void KeyboardFixture::unplugAtOutput(int n) {
    std::lock_guard guard(lock_);
    unplugAt_ = outputs_ + n;
}

// Returns a copy, as the server thread may add to the list at any time. Refused opens are listed
// too, with their error.
std::vector<NodeOpen> KeyboardFixture::opens() const {
    std::lock_guard guard(lock_);
    return opens_;
}

int KeyboardFixture::outputReports() const {
    std::lock_guard guard(lock_);
    return outputs_;
}

// Set when the count of unplugAtOutput() runs out, and cleared by the next plug().
bool KeyboardFixture::unpluggedByFault() const {
    std::lock_guard guard(lock_);
    return unpluggedByFault_;
}

WireLatency::Stamps KeyboardFixture::wireStamps() const {
    std::lock_guard guard(lock_);
    return wire_.stamps();
}

void KeyboardFixture::clearWireStamps() {
    std::lock_guard guard(lock_);
    wire_.clearStamps();
}

std::chrono::steady_clock::time_point KeyboardFixture::removedAt() const {
    std::lock_guard guard(lock_);
    return removedAt_;
}

// The first fault to reach its count wins, and faults behind it do not count that operation. On
// false, error is left untouched.
bool KeyboardFixture::faultHits(NodeOp op, int& error, uint32_t request) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->op != op) continue;
        if (it->requestNumber >= 0 && (_IOC_TYPE(request) != 'H' || static_cast<int>(_IOC_NR(request)) != it->requestNumber))
            continue;
        if (++it->seen != it->nth) continue;
        error = it->error;
        // Copied out first, because erase() invalidates the iterator, and the fault is gone before
        // unplug() runs.
        const bool removes = it->removes;
        faults_.erase(it);
        if (removes) unplug();
        return true;
    }
    return false;
}

// ---- the nodes

void KeyboardFixture::serve() {
    WireLatency::SleepPrecisely();
    serverThreadId_ = static_cast<long>(::gettid());
    std::vector<pollfd> watched;
    std::vector<std::function<void()>> actions;
    for (;;) {
        watched.assign(1, pollfd{wakeFd_, POLLIN, 0});
        // Resets the eventfd's counter; otherwise the next poll would return at once, again and
        // again.
        actions.assign(1, [this] {
            uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        });
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
            for (Node* n : nodes_) {
                if (n->gone || n->listenFd < 0) continue;
                watched.push_back({n->listenFd, POLLIN, 0});
                actions.push_back([this, n] { acceptOn(*n); });
            }
            for (Connection* c : connections_) {
                watched.push_back({c->control, POLLIN, 0});
                actions.push_back([this, c] { handle(*c); });
            }
        }
        // A signal can interrupt the poll; the lists are then simply built afresh.
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        std::lock_guard guard(lock_);
        if (stopping_) return;
        for (size_t i = 0; i < watched.size(); ++i)
            if (watched[i].revents) actions[i]();
        // Connections closed by the other side go now (not while iterating).
        const auto closed = std::remove_if(connections_.begin(), connections_.end(), [](Connection* c) {
            if (c->control >= 0) return false;
            delete c;
            return true;
        });
        connections_.erase(closed, connections_.end());
    }
}

// The listening socket is non-blocking, so this returns instead of stalling the server when no
// connection is waiting. A node removed since the poll may still be accepted here; its open is
// then answered with ENODEV.
void KeyboardFixture::acceptOn(Node& node) {
    const int fd = ::accept4(node.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    connections_.push_back(new Connection{&node, fd, -1});
}

// Only closes and marks. The object stays, as serve() may still hold an action for it in the
// current pass.
void KeyboardFixture::closeConnection(Connection& c) {
    if (c.control >= 0) ::close(c.control);
    if (c.data >= 0) ::close(c.data);
    c.control = c.data = -1;
}

void KeyboardFixture::handle(Connection& c) {
    if (c.control < 0) return;
    // Larger than the longest message of the preload, 16384 bytes plus a header of up to 9, since
    // a longer packet would be cut without notice.
    static thread_local std::vector<uint8_t> message(20000);
    const ssize_t n = ::recv(c.control, message.data(), message.size(), 0);
    if (n <= 0) {
        closeConnection(c);  // the program closed the node
        return;
    }
    switch (message[0]) {
        case 'O': {
            int flags = 0;
            std::memcpy(&flags, message.data() + 1, std::min<size_t>(sizeof flags, static_cast<size_t>(n - 1)));
            answerOpen(c, flags);
            break;
        }
        case 'W': {
            // The node preload stamps the write with the moment it was made.
            int64_t sentNs = 0;
            // 9 is the tag byte plus the 64-bit time stamp; the report's bytes follow.
            if (n < 9) return Reply(c.control, -1, EINVAL);
            std::memcpy(&sentNs, message.data() + 1, sizeof sentNs);
            // The stamp is CLOCK_MONOTONIC in nanoseconds, so WireLatency::Clock has to count from
            // the same origin for the delays to make sense.
            const WireLatency::Clock::time_point sent{std::chrono::nanoseconds(sentNs)};
            answerWrite(c, message.data() + 9, static_cast<size_t>(n - 9), sent);
            break;
        }
        case 'I': {
            uint32_t request = 0;
            std::memcpy(&request, message.data() + 1, 4);
            answerIoctl(c, request, message.data() + 5, static_cast<size_t>(n - 5));
            break;
        }
        default:
            Reply(c.control, -1, EINVAL);
    }
    // Comes after the answer, so a write can return before the report it causes has arrived.
    deliverEvents();
}

// A removed node refuses with ENODEV before failOpens() is considered, and the other device
// ignores failOpens(). The attempt is recorded before it is answered, so a test sees it as soon as
// its open returns.
void KeyboardFixture::answerOpen(Connection& c, int flags) {
    int32_t error = c.node->gone ? ENODEV : (c.node->keyboard ? openError_ : 0);
    int pair[2] = {-1, -1};
    if (!error && ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) error = EMFILE;
    opens_.push_back({c.node->name, flags, error});
    if (error) {
        SendWithFd(c.control, &error, sizeof error, -1);
        return;
    }
    c.data = pair[0];
    ::shutdown(c.data, SHUT_RD);  // nothing comes from the reader's side
    // Sending duplicates the descriptor into the program, so our copy is closed next; kept open,
    // it would hide from us that the reader has gone.
    SendWithFd(c.control, &error, sizeof error, pair[1]);
    ::close(pair[1]);
}

// The order of the checks matters: a due removal comes first so that this very write fails, then
// injected faults, and only a write that passes both is counted and reaches the model.
void KeyboardFixture::answerWrite(Connection& c, const uint8_t* bytes, size_t n, WireLatency::Clock::time_point sent) {
    int error = 0;
    if (c.node->vendor && !c.node->gone && unplugAt_ >= 0 && outputs_ + 1 == unplugAt_) {
        unplugAt_ = -1;
        unpluggedByFault_ = true;
        unplug();
    }
    if (c.node->gone) return Reply(c.control, -1, ENODEV);
    if (c.node->vendor && faultHits(NodeOp::Write, error)) return Reply(c.control, -1, error);
    if (!c.node->vendor) return Reply(c.control, static_cast<int32_t>(n), 0);  // LEDs of the boot keyboard
    ++outputs_;
    // Waits out the output delay before the model sees the bytes. With 2 ms out and 1 ms in, a
    // write at 10 reaches the model at 12, and the report it causes can be read at 13.
    modelStep_ = wire_.outputArrives(sent);
    // The kernel hands an output report to the bus whole; the keyboard drops
    // what it does not understand, so the write itself succeeds.
    model_.handleOutput(std::span<const uint8_t>(bytes, n), nowMs());
    Reply(c.control, static_cast<int32_t>(n), 0);
}

void KeyboardFixture::answerIoctl(Connection& c, uint32_t request, uint8_t* argument, size_t n) {
    int error = 0;
    if (c.node->gone) return Reply(c.control, -1, ENODEV);
    if (c.node->vendor && faultHits(NodeOp::Ioctl, error, request)) return Reply(c.control, -1, error);
    if (_IOC_TYPE(request) != 'H') return Reply(c.control, -1, ENOTTY);
    const size_t size = _IOC_SIZE(request);
    // Starts from the caller's bytes, because some requests carry input in the same buffer, such
    // as the descriptor's wanted size or the report id; the rest is zero.
    std::vector<uint8_t> answer(size, 0);
    std::copy_n(argument, std::min(n, size), answer.begin());
    const auto& descriptor = c.node->descriptor;
    switch (_IOC_NR(request)) {
        case _IOC_NR(HIDIOCGRDESCSIZE): {
            const int value = static_cast<int>(descriptor.size());
            return Reply(c.control, 0, 0, &value, sizeof value);
        }
        case _IOC_NR(HIDIOCGRDESC): {
            hidraw_report_descriptor d{};
            std::memcpy(&d, answer.data(), std::min(answer.size(), sizeof d));
            // The caller says how many bytes it wants. The boot keyboard's descriptor has 63, so
            // asking for 63 works and asking for 64 is refused.
            if (d.size > descriptor.size() || d.size > HID_MAX_DESCRIPTOR_SIZE) return Reply(c.control, -1, EINVAL);
            std::copy_n(descriptor.begin(), d.size, d.value);
            return Reply(c.control, 0, 0, &d, sizeof d);
        }
        case _IOC_NR(HIDIOCGRAWINFO): {
            hidraw_devinfo info{};
            info.bustype = 3;  // BUS_USB
            // hidraw declares both ids as signed 16-bit, so 0xC077 comes out as -16265 and a
            // reader has to cast it back.
            info.vendor = static_cast<int16_t>(c.node->keyboard ? options_.vendorId : 0x046D);
            info.product = static_cast<int16_t>(c.node->keyboard ? options_.productId : 0xC077);
            return Reply(c.control, 0, 0, &info, sizeof info);
        }
        case _IOC_NR(HIDIOCGRAWNAME(0)): {
            const std::string name = options_.manufacturer + " " + options_.product;
            // The count includes the terminating null, but a buffer too short for the name is
            // filled without one.
            const size_t length = std::min(size, name.size() + 1);
            std::copy_n(name.c_str(), length, answer.begin());
            return Reply(c.control, static_cast<int32_t>(length), 0, answer.data(), answer.size());
        }
        case _IOC_NR(HIDIOCSFEATURE(0)): {
            // A report the model refuses fails with EPIPE, the error Linux gives for a stalled USB
            // request.
            if (!c.node->vendor || size < 1 || !model_.setFeature(answer, nowMs())) return Reply(c.control, -1, EPIPE);
            return Reply(c.control, static_cast<int32_t>(size), 0);
        }
        case _IOC_NR(HIDIOCGFEATURE(0)): {
            // Byte 0 names the report on the way in and holds its id on the
            // way out; the count includes it.
            if (!c.node->vendor || size < 1) return Reply(c.control, -1, EPIPE);
            const auto report = model_.getFeature(answer[0], static_cast<int>(size), nowMs());
            if (!report) return Reply(c.control, -1, EPIPE);
            const size_t length = std::min(size, report->size());
            std::copy_n(report->begin(), length, answer.begin());
            // Only the returned count shrinks, the bytes are still sent in full: 64 bytes
            // shortened by 4 report 60, and the count stops at 0.
            const int count = std::max(0, static_cast<int>(length) - featureShortBy_);
            return Reply(c.control, count, 0, answer.data(), answer.size());
        }
        default:
            return Reply(c.control, -1, EINVAL);
    }
}

// Needs lock_ held. Each report is timed from modelStep_, so whoever drives the model must set
// that first.
void KeyboardFixture::deliverEvents() {
    for (sim::FirmwareEvent& e : model_.takeEvents()) {
        if (e.kind != sim::FirmwareEvent::Kind::InputReport) continue;
        wire_.inputArrives(modelStep_);
        int error = 0;
        // Read faults count reports, not read() calls, and the error takes the report's place: the
        // program gets the errno and that report is lost.
        if (faultHits(NodeOp::Read, error))
            sendToReaders(kError, &error, sizeof error);
        else
            sendToReaders(kReport, e.report.data(), e.report.size());
    }
}

// Reaches readers of the vendor node only. MSG_DONTWAIT keeps a reader that has stopped reading
// from blocking the sender, which holds the lock.
void KeyboardFixture::sendToReaders(uint8_t kind, const void* bytes, size_t n) {
    // Every open descriptor of the node gets its own copy, as hidraw does; a
    // reader whose queue is full loses the report, as hidraw's would.
    std::vector<uint8_t> message(1 + n);
    message[0] = kind;
    if (n) std::memcpy(message.data() + 1, bytes, n);
    for (Connection* c : connections_)
        if (c->node->vendor && !c->node->gone && c->data >= 0)
            [[maybe_unused]] const ssize_t sent = ::send(c->data, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace varkel::testing
