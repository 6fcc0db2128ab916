// The main window, its pages and the windows it opens, read and worked
// through AT-SPI as a screen reader does.
#include "screen_reader_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iostream>

#include "app/main_pages.h"
#include "device/protocol.h"
#include "i18n/language_rows.h"
#include "lighting/effects.h"
#include "skin/row_text.h"

namespace varkel::app {
namespace {

using testing::AccessibleNode;
using testing::WaitFor;

std::string Listing(const std::vector<AccessibleNode>& nodes) {
    std::string out;
    for (const AccessibleNode& n : nodes)
        out += std::string(2 * n.depth, ' ') + n.role + " '" + n.name + "' [" + n.states + "] {" + n.actions + "}\n";
    return out;
}

// Every object that acts or takes the focus says what it is and what it is
// called.
void ExpectEveryControlNamed(const std::vector<AccessibleNode>& nodes, const std::string& where) {
    for (const AccessibleNode& n : nodes) {
        if (!n.acts() && !n.has("focusable")) continue;
        EXPECT_NE(n.role, "filler") << where << ": " << n.name;
        EXPECT_NE(n.role, "unknown") << where << ": " << n.name;
        EXPECT_FALSE(n.name.empty()) << where << ": an unnamed " << n.role;
    }
}

const AccessibleNode* FindNode(const std::vector<AccessibleNode>& nodes, const std::string& role,
                               const std::string& name) {
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
        return n.role == role && n.name == name && n.has("showing");
    });
    return found == nodes.end() ? nullptr : &*found;
}

class AccessibleTree : public testing::ScreenReaderTest {
protected:
    // A text of the window in the current language.
    QString text(int row) const { return RowText(rig->core.texts, row); }
    // The brightness the last preview wrote: the third byte of the settings
    // at address 0.
    int previewedBrightness() const {
        int value = -1;
        for (const auto& r : rig->model.recorded())
            if (r.kind == sim::HostReport::Kind::Output && r.bytes[1] == device::kWriteMemory && r.bytes[2] == 0 &&
                r.bytes[3] == 0)
                value = r.bytes[5 + offsetof(SettingsBlock, brightness)];
        return value;
    }
    bool sent(uint8_t command) const {
        for (const auto& r : rig->model.recorded())
            if (r.kind == sim::HostReport::Kind::Output && r.bytes[1] == command) return true;
        return false;
    }
};

TEST_F(AccessibleTree, EveryControlOfEveryPageHasARoleAndANameInEachLanguage) {
    for (int language : {1, 2, 0}) {
        rig->window->SwitchLanguage(language);
        for (int page : {kPerformancePage, kBacklightPage, kAssignmentPage}) {
            rig->window->pages().showPage(page);
            const auto nodes = tree();
            const std::string where = "language " + std::to_string(language) + ", page " + std::to_string(page);
            ExpectEveryControlNamed(nodes, where);
            if (HasFailure()) {
                std::cout << Listing(nodes);
                return;
            }
        }
    }
    // What the window's main controls are called: their captions, or the
    // tooltips of icon-only ones.
    rig->window->pages().showPage(kBacklightPage);
    const auto nodes = tree();
    for (const auto& [role, row] : std::vector<std::pair<std::string, int>>{
             {"push button", text::kSaveButton}, {"push button", text::kTipNewProfile}, {"slider", text::kBrightness},
             {"radio button", text::kAssignment}, {"push button", text::kTipClose}}) {
        const std::string name = text(row).toStdString();
        EXPECT_NE(FindNode(nodes, role, name), nullptr) << role << " '" << name << "'\n" << Listing(nodes);
    }
    EXPECT_NE(FindNode(nodes, "push button", "ESC"), nullptr) << "the keyboard picture's keys";
}

TEST_F(AccessibleTree, PressOnApplyWritesTheProfileIntoTheKeyboard) {
    rig->model.clearRecorded();
    ASSERT_TRUE(act("push button", text(text::kSaveButton), "Press")) << lastError_;
    ASSERT_TRUE(WaitFor([&] { return sent(device::kEndProfileWrite) && rig->core.link.idle(); }));
    EXPECT_TRUE(sent(device::kBeginProfileWrite));
}

TEST_F(AccessibleTree, DecreaseAndIncreaseOnTheBrightnessSliderPreviewTheNewBrightness) {
    const QString slider = text(text::kBrightness);
    auto brightness = [&] { return int(rig->core.profiles.edited().settings.block.brightness); };
    if (brightness() == kMaxBrightness) {
        rig->model.clearRecorded();
        ASSERT_TRUE(act("slider", slider, "Decrease")) << lastError_;
        ASSERT_TRUE(WaitFor([&] { return sent(device::kEndPreview) && rig->core.link.idle(); }));
        EXPECT_EQ(brightness(), kMaxBrightness - 1);
        EXPECT_EQ(previewedBrightness(), kMaxBrightness - 1);
    }
    const int before = brightness();
    rig->model.clearRecorded();
    ASSERT_TRUE(act("slider", slider, "Increase")) << lastError_;
    ASSERT_TRUE(WaitFor([&] { return sent(device::kEndPreview) && rig->core.link.idle(); }));
    EXPECT_EQ(brightness(), before + 1);
    EXPECT_EQ(previewedBrightness(), before + 1);
}

TEST_F(AccessibleTree, ToggleOnTheAssignmentTabShowsThePageAndToggleOnGameModeChangesTheProfile) {
    ASSERT_TRUE(act("radio button", text(text::kAssignment), "Toggle")) << lastError_;
    ASSERT_TRUE(WaitFor([&] { return rig->window->pages().lastPage() == kAssignmentPage; }));
    const int before = rig->core.profiles.edited().settings.block.gameMode;
    ASSERT_TRUE(act("radio button", text(before ? text::kOff : text::kOn), "Toggle")) << lastError_;
    EXPECT_TRUE(WaitFor([&] { return rig->core.profiles.edited().settings.block.gameMode == (before ? 0 : 1); }));
}

}  // namespace
}  // namespace varkel::app
