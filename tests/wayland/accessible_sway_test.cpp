// The program natively under a headless sway, read as a screen reader reads
// it: the accessible tree through AT-SPI. The session's user runs the
// session bus, the AT-SPI launcher with its accessibility bus, the program
// and the reader alike, as on a desktop.
#include "sway_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/accessible_tree.h"

namespace varkel::testing {
namespace {

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AccessibleOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sway_.running()) GTEST_SKIP() << "no compositor: " << sway_.error();
        if (!std::ifstream(kLauncher)) GTEST_SKIP() << "at-spi2-core is not installed";
        const std::string home = sway_.homeFolder();
        bus_ = sway_.start({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}, home + "/bus.address");
        ASSERT_TRUE(Eventually([&] { return FileText(home + "/bus.address").find('\n') != std::string::npos; }));
        const std::string address = FileText(home + "/bus.address");
        session_ = "DBUS_SESSION_BUS_ADDRESS=" + address.substr(0, address.find('\n'));
        launcher_ = sway_.start({kLauncher, "--launch-immediately", "--a11y=1"}, {session_, "GSETTINGS_BACKEND=memory"},
                                home + "/launcher.log");
        ASSERT_TRUE(Eventually([&] { return !(a11y_ = probe({"0", "address"})).empty(); })) << "no registry";
        a11y_ = "AT_SPI_BUS_ADDRESS=" + a11y_.substr(0, a11y_.find('\n'));
        ASSERT_TRUE(program_.start(/*withTrace=*/true, {session_, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"}))
            << program_.error();
        ASSERT_FALSE(program_.waitForWindow(1).empty()) << program_.log();
        ASSERT_TRUE(program_.waitForKeyboard()) << program_.log();
    }

    // What atspi_probe prints, run as the session's user; empty when it fails.
    std::string probe(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {VARKEL_ATSPI_PROBE};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = sway_.homeFolder() + "/probe.out";
        std::remove(out.c_str());
        std::vector<std::string> env = {session_};
        if (!a11y_.empty()) env.push_back(a11y_);
        SessionProgram reader = sway_.start(argv, env, out);
        const auto status = reader.waitExit(30000);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? FileText(out) : std::string();
    }

    SwaySession sway_;
    SessionProgram bus_;
    SessionProgram launcher_;
    SwayProgram program_{sway_};
    std::string session_;
    std::string a11y_;
};

TEST_F(AccessibleOnSway, EveryControlOfTheMainWindowHasARoleAndAName) {
    std::string text;
    ASSERT_TRUE(Eventually([&] { return !(text = probe({std::to_string(program_.pid()), "tree"})).empty(); }, 20000))
        << program_.log();
    const std::vector<AccessibleNode> nodes = ParseTree(text);
    ExpectEveryControlNamed(nodes, "sway");
    int buttons = 0;
    for (const AccessibleNode& n : nodes) buttons += n.role == "push button" || n.role == "radio button";
    EXPECT_GT(buttons, 20) << "the skin's controls are listed\n" << Listing(nodes);
}

}  // namespace
}  // namespace varkel::testing
