// The real program as a native Wayland client of a headless sway, with the
// simulated keyboard plugged in: the main window maps, draws, takes the
// virtual pointer's clicks, and its menu and dialogs open and close there.
#include "sway_program.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/main_pages.h"
#include "pages/assignment_page.h"
#include "support/test_keyboard.h"

namespace varkel::testing {
namespace {

// With VARKEL_SWAY_SCREENSHOTS naming a folder, the pictures of the
// README's Wayland section are kept there.
void KeepForReadme(const QImage& image, const char* name) {
    if (const char* folder = std::getenv("VARKEL_SWAY_SCREENSHOTS"))
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

bool OneColour(const QImage& image) {
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

// The bounding box of the pixels in which two pictures of one size differ;
// empty where they are the same.
QRect ChangedArea(const QImage& before, const QImage& after) {
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

// Whether `shown` is mostly the page picture `page`: the parts of a page
// that no control covers are drawn from its picture as they are.
bool ShowsPage(const QImage& shown, const QImage& page) {
    if (shown.size() != page.size()) return false;
    long same = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) same += shown.pixel(x, y) == page.pixel(x, y);
    return same * 2 > static_cast<long>(page.width()) * page.height();
}

class MainWindowOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sway_.running()) GTEST_SKIP() << "no compositor: " << sway_.error();
        ASSERT_TRUE(pointer_.ready()) << pointer_.error();
        ASSERT_TRUE(keyboard_.ready()) << keyboard_.error();
        ASSERT_TRUE(program_.start(/*withTrace=*/true)) << program_.error();
        window_ = program_.waitForWindow(1);
        ASSERT_FALSE(window_.empty()) << program_.log();
        ASSERT_TRUE(program_.waitForKeyboard()) << program_.log();
    }

    // The window's top-left corner on the output.
    QPoint origin() const { return window_.front().topLeft(); }
    QRect output() const { return QRect(0, 0, sway_.width(), sway_.height()); }
    // A control of a content page, on the output.
    QPoint contentControl(int page, const std::string& control) const {
        const QPoint place = program_.controlTopLeft(app::kMainPageFile, "Page Pos");
        return origin() + program_.controlCentre(app::kContentPageFiles[page], control, place).value_or(QPoint());
    }
    // Waits until the content area shows `page`.
    bool waitForPage(int page) const {
        const QImage picture = program_.pagePicture(app::kContentPageFiles[page]);
        const QRect area(origin() + program_.controlTopLeft(app::kMainPageFile, "Page Pos"), picture.size());
        return Eventually([&] { return ShowsPage(program_.screenshot(area), picture); });
    }

    SwaySession sway_;
    // The seat's pointer and keyboard are there before the program starts and
    // stay: events of a device the program has not yet taken up reach
    // nobody, and a keyboard that comes and goes takes the focus with it.
    VirtualPointer pointer_{sway_};
    TestKeyboard keyboard_{sway_};
    SwayProgram program_{sway_};
    std::vector<QRect> window_;
};

TEST_F(MainWindowOnSway, MapsAsAFloatingWindowOfItsPictureAndDrawsIt) {
    const QRect main = window_.front();
    // Of fixed size: sway floats it at the size of the main page's picture.
    const QSize picture = program_.pageSize(app::kMainPageFile);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(main.size(), picture);
    EXPECT_TRUE(QRect(0, 0, sway_.width(), sway_.height()).contains(main)) << "inside the output";
    const QImage shown = program_.screenshot(main);
    EXPECT_FALSE(OneColour(shown));
    KeepForReadme(shown, "sway-main.png");
}

TEST_F(MainWindowOnSway, AClickOnAnEffectSlotPreviewsItOnTheKeyboard) {
    ASSERT_TRUE(waitForPage(app::kBacklightPage));
    const std::size_t before = program_.commandsSent().size();
    const QPoint slot = contentControl(app::kBacklightPage, "LightEffect2");
    pointer_.click(slot.x(), slot.y());

    // Slot 1 previewed: begin, three memory writes, end.
    const std::vector<int> preview = {0x21, 0x05, 0x05, 0x05, 0x22};
    std::vector<int> sent;
    const bool previewed = Eventually([&] {
        const std::vector<int> all = program_.commandsSent();
        sent.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
        return std::search(sent.begin(), sent.end(), preview.begin(), preview.end()) != sent.end();
    });
    EXPECT_TRUE(previewed) << "sent after the click: " << ::testing::PrintToString(sent) << "\n" << program_.trace();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x21), 1) << "one preview";
}

TEST_F(MainWindowOnSway, TheAssignmentMenuAndADialogOpenDrawnOnTheOutputAndEscapeClosesThem) {
    uint32_t time = 1;

    const QPoint tab = origin() + program_.controlCentre(app::kMainPageFile,
                                                         std::string(app::kPageTabs[app::kAssignmentPage]), {})
                                      .value_or(QPoint());
    pointer_.click(tab.x(), tab.y());
    ASSERT_TRUE(waitForPage(app::kAssignmentPage)) << "the assignment page shows";

    // The menu of the first key: a pop-up drawn below its button, over the
    // page (the keyboard's picture below it changes by itself).
    const QRect page(origin() + program_.controlTopLeft(app::kMainPageFile, "Page Pos"),
                     program_.pageSize(app::kContentPageFiles[app::kAssignmentPage]));
    const QImage closed = program_.screenshot(page);
    const QPoint button = contentControl(app::kAssignmentPage, std::string(pages::kSlotButtons[0]));
    pointer_.click(button.x(), button.y());
    QRect menu;
    ASSERT_TRUE(Eventually([&] {
        menu = ChangedArea(closed, program_.screenshot(page)).translated(page.topLeft());
        return menu.height() > 80;
    })) << "no menu drawn";
    EXPECT_TRUE(output().contains(menu));
    EXPECT_GT(menu.bottom(), button.y() + 80) << "the menu opens below its button";
    KeepForReadme(program_.screenshot(window_.front()), "sway-assignment-menu.png");
    keyboard_.tap(KEY_ESC, time++);
    EXPECT_TRUE(Eventually([&] { return ChangedArea(closed, program_.screenshot(page)).height() < 80; }))
        << "Escape closes the menu";

    // A message box: a window of its own, floating over the main window.
    const QPoint reset = origin() + program_.controlCentre(app::kMainPageFile, "Default Setting", {}).value_or(QPoint());
    pointer_.click(reset.x(), reset.y());
    const std::vector<QRect> windows = program_.waitForWindow(2);
    ASSERT_EQ(windows.size(), 2u) << program_.log();
    const QRect dialog = windows.back();
    EXPECT_TRUE(output().contains(dialog)) << "inside the output";
    EXPECT_TRUE(window_.front().contains(dialog.center())) << "over its main window";
    EXPECT_TRUE(Eventually([&] { return !OneColour(program_.screenshot(dialog)); }));
    keyboard_.tap(KEY_ESC, time++);
    EXPECT_EQ(program_.waitForWindow(1).size(), 1u) << "Escape closes the dialog";
}

// The program's window that sway focuses, and whether it is the topmost of
// the floating windows.
struct FocusedWindow {
    QRect rect;
    bool onTop = false;
};
std::optional<FocusedWindow> FocusedProgramWindow(const SwaySession& sway) {
    const auto tree = sway.swaymsg("get_tree");
    if (!tree) return std::nullopt;
    std::optional<FocusedWindow> found;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (node.contains("floating_nodes")) {
            const auto& floating = node["floating_nodes"];
            for (std::size_t i = 0; i < floating.size(); ++i) {
                const auto& window = floating[i];
                if (window.value("focused", false) && window.value("app_id", nlohmann::json()) == "varkel") {
                    const auto& r = window["rect"];
                    const auto& w = window["window_rect"];
                    found = FocusedWindow{QRect(r["x"].get<int>() + w["x"].get<int>(), r["y"].get<int>() + w["y"].get<int>(),
                                                w["width"].get<int>(), w["height"].get<int>()),
                                          i + 1 == floating.size()};
                }
            }
        }
        if (node.contains("nodes"))
            for (const auto& child : node["nodes"]) walk(child);
    };
    walk(nlohmann::json::parse(*tree, nullptr, false));
    return found;
}

TEST_F(MainWindowOnSway, AClickOnTheMainWindowBringsItsModalDialogBackToTheFront) {
    const QPoint edit = origin() + program_.controlCentre(app::kMainPageFile, "Edit", {}).value_or(QPoint());
    pointer_.click(edit.x(), edit.y());
    const std::vector<QRect> windows = program_.waitForWindow(2);
    ASSERT_EQ(windows.size(), 2u) << program_.log();
    const QRect dialog = windows.back();
    ASSERT_TRUE(Eventually([&] {
        const auto focused = FocusedProgramWindow(sway_);
        return focused && focused->rect == dialog;
    })) << "the dialog opens focused";

    // An empty spot of the main window beside the dialog.
    const QRect main = window_.front();
    std::optional<QPoint> spot;
    for (int y = main.top() + 20; y < main.bottom() && !spot; y += 20)
        for (int x = main.left() + 4; x < main.right() && !spot; x += 20)
            if (!dialog.adjusted(-4, -4, 4, 4).contains(x, y) && !program_.controlAt(app::kMainPageFile, QPoint(x, y) - origin()))
                spot = QPoint(x, y);
    ASSERT_TRUE(spot.has_value()) << "the dialog leaves no part of the main window free";
    pointer_.click(spot->x(), spot->y());

    // The dialog comes back over the main window, with the focus.
    std::optional<FocusedWindow> focused;
    EXPECT_TRUE(Eventually([&] {
        focused = FocusedProgramWindow(sway_);
        return focused && focused->rect == dialog && focused->onTop;
    })) << (focused ? "focused: " + std::to_string(focused->rect.width()) + "x" + std::to_string(focused->rect.height())
                    : std::string("nothing of the program focused"));
    keyboard_.tap(KEY_ESC, 1);
    EXPECT_EQ(program_.waitForWindow(1).size(), 1u) << "Escape closes the dialog";
}

}  // namespace
}  // namespace varkel::testing
