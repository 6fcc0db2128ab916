// The program natively under a headless sway, read as a screen reader reads
// it: the accessible tree through AT-SPI. The session's user runs the
// session bus, the AT-SPI launcher with its accessibility bus, the program
// and the reader alike, as on a desktop.
#include "sway_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "skin/row_text.h"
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

class AccessibleOnSway : public ::testing::TestWithParam<int> {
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
        program_.setLanguageSetting(GetParam());
        ASSERT_TRUE(program_.start(/*withTrace=*/true, {session_, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"}))
            << program_.error();
        ASSERT_FALSE(program_.waitForWindow(1).empty()) << program_.log();
        ASSERT_TRUE(program_.waitForKeyboard()) << program_.log();
    }

    // What atspi_probe prints, run as the session's user; empty when it fails.
    std::string probe(const std::vector<std::string>& args) const { return runProbe(args).value_or(""); }
    // Runs atspi_probe as the session's user; what it prints, none when it fails.
    std::optional<std::string> runProbe(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {VARKEL_ATSPI_PROBE};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = sway_.homeFolder() + "/probe.out";
        std::remove(out.c_str());
        std::vector<std::string> env = {session_};
        if (!a11y_.empty()) env.push_back(a11y_);
        SessionProgram reader = sway_.start(argv, env, out);
        const auto status = reader.waitExit(30000);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
        return FileText(out);
    }

    std::vector<AccessibleNode> tree() const {
        return ParseTree(probe({std::to_string(program_.pid()), "tree"}));
    }
    // Toggles the tab named `tab` and waits until the tree shows it checked.
    bool showPage(const std::string& tab) const {
        if (!runProbe({std::to_string(program_.pid()), "do", "radio button", tab, "Toggle"})) return false;
        return Eventually([&] {
            for (const AccessibleNode& n : tree())
                if (n.role == "radio button" && n.name == tab && n.has("checked") && n.has("showing")) return true;
            return false;
        });
    }

    SwaySession sway_;
    SessionProgram bus_;
    SessionProgram launcher_;
    SwayProgram program_{sway_};
    std::string session_;
    std::string a11y_;
};

// The window as it opens, then each page brought to the front by its tab,
// in the language the program was started in.
TEST_P(AccessibleOnSway, EveryControlOfTheMainWindowAndItsPagesHasARoleAndAName) {
    const auto language = static_cast<Language>(GetParam());
    const std::string where = "sway, language " + std::to_string(GetParam());
    std::vector<AccessibleNode> nodes;
    ASSERT_TRUE(Eventually([&] { return !(nodes = tree()).empty(); }, 20000)) << program_.log();
    ExpectEveryControlNamed(nodes, where);
    int buttons = 0;
    for (const AccessibleNode& n : nodes) buttons += n.role == "push button" || n.role == "radio button";
    EXPECT_GT(buttons, 20) << "the skin's controls are listed\n" << Listing(nodes);
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
        return n.name == RowText(language, text::kSaveButton).toStdString();
    })) << where << ": the names are in the program's language\n" << Listing(nodes);

    for (int row : {text::kPerformance, text::kAssignment, text::kBacklight}) {
        const std::string tab = RowText(language, row).toStdString();
        ASSERT_TRUE(showPage(tab)) << where << ": " << tab << "\n" << Listing(tree());
        nodes = tree();
        ExpectEveryControlNamed(nodes, where + ", " + tab);
        if (HasFailure()) {
            std::cout << Listing(nodes);
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, AccessibleOnSway, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace varkel::testing
