// The backlight page and the keyboard page in the main window, driven by
// control name and by mouse events at the controls, against the in-process
// simulated keyboard; the reports are checked as the keyboard received them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <cstring>

#include "support/scripted_device.h"
#include "support/skin_fixture.h"
#include "lighting/backlight_page.h"
#include "lighting/colour_field.h"
#include "lighting/effects.h"
#include "lighting/keyboard_page.h"
#include "lighting/lighting_pages.h"
#include "support/program_rig.h"
#include "skin/centred_edit.h"

namespace varkel::app {
namespace {

using testing::WaitFor;

// Pads to six lower-case digits so that a failed colour comparison prints readable text. Packed
// colours hold red in the low byte, so pure red, 0x0000FF, comes out as "0000ff" and the digits
// read blue, green, red.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

class LightingPagesTest : public ::testing::Test {
protected:
    // The window is built before the rig starts and the keyboard is plugged in last. The wait lets
    // the traffic of connecting finish, so the reports a test later finds come from its own
    // actions.
    void SetUp() override {
        ASSERT_TRUE(rig.window->buildMainWindow());
        rig.start();
        ASSERT_TRUE(rig.plug());
        ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible() && !rig.core.link.busy(); }));
        // Both pages take the button and Ctrl state from the fixture's pointer, so a test has to
        // set `down` or `ctrl` there before it sends the matching mouse event.
        backlight().setPointerState(pointer.state());
        keys().setPointerState(pointer.state());
        rig.model.setRecording(true);
        rig.model.clearRecorded();
    }

    SkinPage& backlight() { return *rig.window->pages().contentPage(kBacklightPage); }
    SkinPage& keys() { return *rig.window->pages().keyboardPage(); }
    lighting::BacklightPage& page() { return rig.window->lighting().backlight(); }
    const ProfileRecord& edited() { return rig.core.profiles.edited(); }
    // The cast gives null for a control of another kind as well as for an unknown name, so asking
    // for ColourCell or SliderControl also checks the control's type and opens its own fields.
    template <class Kind = SkinControl>
    const Kind& control(SkinPage& skin, std::string_view name) {
        const Kind* c = dynamic_cast<const Kind*>(skin.FindSkinControl(name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }

    // Press and release at the centre of a control, as the mouse would.
    void click(SkinPage& skin, std::string_view name) {
        const SkinRect r = control(skin, name).main.rect;
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        // The pointer state changes before each event, so the page sees the same button state in
        // both places. The release comes at the same point as the press, which makes it a click
        // and not a drag.
        pointer.down = true;
        skin.MouseEvent(x, y, true, true);
        pointer.down = false;
        skin.MouseEvent(x, y, false, true);
    }
    // Puts a slot and effect in place without the interface. Slots count from 0 here, while the
    // buttons count from 1. The pages are refreshed by hand to show the changed record, and the
    // recorder is emptied last so that a test sees only what follows.
    void runEffect(int slot, int effect) {
        rig.core.profiles.ChangeAsLoaded(rig.core.profiles.editedProfile(), [&](ProfileRecord& r) {
            r.settings.block.activeLightSlot = static_cast<uint8_t>(slot);
            r.settings.block.slotEffect[slot] = static_cast<uint8_t>(effect);
        });
        rig.window->refreshAllPages();
        rig.model.clearRecorded();
    }

    // The commands the keyboard received, "05@03b/59" for memory writes.
    std::vector<std::string> commands() const {
        std::vector<std::string> result;
        char text[32];
        for (const auto& r : rig.model.recorded()) {
            // Colour maps travel as feature reports and are skipped here, so painting a key shows
            // up as just "21", "22"; mapsSent() returns the map itself.
            if (r.kind != sim::HostReport::Kind::Output) continue;
            // The address is stored low byte first in bytes 2 and 3, and the length in byte 4.
            // Bytes 3b 00 3b after the command therefore print as "05@03b/59".
            if (r.bytes[1] == device::kWriteMemory)
                std::snprintf(text, sizeof text, "%02x@%03x/%d", r.bytes[1], r.bytes[2] | (r.bytes[3] << 8), r.bytes[4]);
            else
                std::snprintf(text, sizeof text, "%02x", r.bytes[1]);
            result.emplace_back(text);
        }
        return result;
    }
    // The data of the settings writes, in order.
    std::vector<uint8_t> settingsWritten() const {
        // Joins the payloads in the order they arrived and ignores their addresses; the caller
        // checks those through commands(). The data starts at byte 5, and byte 4 says how much of
        // it counts, so anything after that in the report is left out.
        std::vector<uint8_t> data;
        for (const auto& r : rig.model.recorded())
            if (r.kind == sim::HostReport::Kind::Output && r.bytes[1] == device::kWriteMemory)
                data.insert(data.end(), r.bytes.begin() + 5, r.bytes.begin() + 5 + r.bytes[4]);
        return data;
    }
    // Each entry is the complete report: the first byte is the report number, 32 plus the slot,
    // and the colour map starts at index 1.
    std::vector<std::vector<uint8_t>> mapsSent() const {
        std::vector<std::vector<uint8_t>> maps;
        for (const auto& r : rig.model.recorded())
            if (r.kind == sim::HostReport::Kind::SetFeature) maps.push_back(r.bytes);
        return maps;
    }
    // Expects one complete preview and nothing else since the recorder was last cleared. The three
    // writes join without a gap: 59 bytes at 0, 59 at 0x3b (59) and 48 at 0x76 (118), 166 bytes in
    // all.
    void expectSettingsPreview() {
        EXPECT_EQ(commands(), (std::vector<std::string>{"21", "05@000/59", "05@03b/59", "05@076/48", "22"}));
        const std::vector<uint8_t> sent = settingsWritten();
        // The size has to match before the comparison, because memcmp reads as many bytes from the
        // edited settings as were sent.
        ASSERT_EQ(sent.size(), sizeof(SettingsArea));
        EXPECT_EQ(std::memcmp(sent.data(), &edited().settings, sent.size()), 0);
    }

    // Drags a rubber band on the keyboard page from the empty margin at the
    // bottom left (the keys themselves leave no gap) to the top right of `last`.
    void rubberBand(std::string_view last) {
        const SkinRect b = control(keys(), last).main.rect;
        const QPoint start(4, keys().backBuffer().height() - 4);
        // A press on a control would act on that control and start no band. A failed ASSERT leaves
        // just this helper, not the test that called it.
        ASSERT_FALSE(HitsAControl(start));
        // Three pixels inside the corner of the last key, so the band surely reaches into that
        // key.
        const QPoint end(b.right - 3, b.top + 3);
        pointer.down = true;
        keys().MouseEvent(start.x(), start.y(), true, true);
        ASSERT_TRUE(keys().isDragActive());
        // The button is still down in this event, so the band grows to the end point first; the
        // release that follows at the same point completes the selection.
        keys().MouseEvent(end.x(), end.y(), true, true);
        pointer.down = false;
        keys().MouseEvent(end.x(), end.y(), false, true);
    }
    // Hidden controls do not count, and a point on the edge of a rectangle counts as a hit.
    bool HitsAControl(QPoint p) {
        for (const auto& c : keys().controls()) {
            const SkinRect& r = c->main.rect;
            if (c->visible && p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom) return true;
        }
        return false;
    }
    // Walks the keys by index, so the names come in key order whatever order they were selected
    // in. Expected lists must be written in that order.
    std::vector<std::string> selectedKeys() {
        std::vector<std::string> names;
        for (int key = 0; key < kKeyCount; ++key)
            if (keys().IsControlChecked(keyName(key))) names.emplace_back(keyName(key));
        return names;
    }

    testing::ProgramRig rig;
    test::FakePointer pointer;
};

// "LightEffect2" is slot 1, since the button names count from 1. Although only the active slot
// changes, the whole settings area is sent.
TEST_F(LightingPagesTest, ASlotButtonSelectsTheSlotAndPreviewsTheSettingsArea) {
    click(backlight(), "LightEffect2");
    EXPECT_EQ(edited().settings.block.activeLightSlot, 1);
    EXPECT_TRUE(backlight().IsControlChecked("LightEffect2"));
    EXPECT_FALSE(backlight().IsControlChecked("LightEffect1"));
    expectSettingsPreview();
}

TEST_F(LightingPagesTest, TheEffectMenuStoresTheChosenEffectAndPreviewsIt) {
    QMenu& menu = page().effectMenu();
    ASSERT_EQ(menu.actions().size(), 11);
    // The entry's data is the effect number and equals its position, which lets the rest of the
    // test use index 3 for both.
    for (int effect = 0; effect < 11; ++effect) EXPECT_EQ(menu.actions()[effect]->data().toInt(), effect);
    EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("Breathe"));
    EXPECT_EQ(menu.actions()[3]->objectName(), QStringLiteral("BacklightEffectBreath"));

    // Choose "Breathe" once the menu is open; the effect shown before is
    // the one the menu marks.
    const int shownEffect = edited().settings.block.slotEffect[edited().settings.block.activeLightSlot];
    // If the slot already held effect 3, choosing it would change nothing and the checks below
    // would prove nothing.
    ASSERT_NE(shownEffect, 3);
    // The click on the control does not return until the menu has closed, so everything done to
    // the open menu has to run from a timer. What it sees is kept in these variables and checked
    // after the click.
    QTimer chooser;
    QRect shownAt;
    QColor background;
    int itemHeight = 0;
    std::vector<int> checkedWhenOpen;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (!menu.isVisible()) return;
        // The marks are read before the entry is triggered, because the choice moves the mark to
        // the new effect.
        for (QAction* entry : menu.actions())
            if (entry->isChecked()) checkedWhenOpen.push_back(entry->data().toInt());
        shownAt = menu.geometry();
        background = menu.grab().toImage().pixelColor(menu.width() - 3, menu.height() - 3);
        itemHeight = menu.actionGeometry(menu.actions()[1]).height();
        menu.actions()[3]->trigger();
        // Triggering an action from code does not close the menu, and while it stays open the
        // click below would keep waiting.
        menu.close();
    });
    chooser.start(10);
    click(backlight(), "Backlight Effect");
    chooser.stop();

    const SkinRect anchor = control(backlight(), "Backlight Effect").main.rect;
    EXPECT_EQ(shownAt.topLeft(), backlight().picture()->mapToGlobal(QPoint(anchor.left + 1, anchor.bottom)));
    // The menu opens one pixel in from the control's left edge and is 19 pixels narrower than it:
    // a control from 100 to 250 gives a width of 131.
    EXPECT_EQ(shownAt.width(), anchor.right - anchor.left - 19);
    EXPECT_EQ(itemHeight, 19);
    // Dark like the skin, and opaque.
    EXPECT_LT(background.lightness(), 64) << background.name().toStdString();
    EXPECT_EQ(background.alpha(), 255);
    EXPECT_EQ(edited().settings.block.slotEffect[edited().settings.block.activeLightSlot], 3);
    EXPECT_EQ(control(backlight(), "Backlight Effect").caption, QStringLiteral("Breathe"));
    EXPECT_EQ(checkedWhenOpen, std::vector<int>{shownEffect});
    for (QAction* entry : menu.actions()) EXPECT_EQ(entry->isChecked(), entry->data().toInt() == 3) << entry->data().toInt();
    expectSettingsPreview();
}

// Effect 0 has a palette and effect 4 has none, so switching between them in one slot shows the
// cells filled first and then blacked out.
TEST_F(LightingPagesTest, TheCellsShowThePaletteAndAnEffectWithoutOneBlacksThemOut) {
    runEffect(0, 0);
    for (int j = 0; j < 7; ++j) {
        const std::string name = "Basic Color" + std::to_string(j + 1);
        const SkinRect r = control(backlight(), name).main.rect;
        const PackedColour colour = paletteColour(edited(), 0, j);
        // Compares the pixel actually drawn at the centre of the cell, so a page that holds the
        // right colour but was not repainted fails.
        EXPECT_EQ(Hex(test::PixelOf(backlight(), (r.left + r.right) / 2, (r.top + r.bottom) / 2)), Hex(colour)) << name;
    }
    EXPECT_FALSE(page().colourField().isHidden());
    EXPECT_FALSE(page().numberBox(0).isHidden());

    runEffect(0, 4);  // Colorful cycle: no palette
    for (int j = 0; j < 7; ++j) {
        const std::string name = "Basic Color" + std::to_string(j + 1);
        EXPECT_EQ(control<ColourCell>(backlight(), name).colour, 0u) << name;
        EXPECT_FALSE(control(backlight(), name).checked) << name;
        EXPECT_FALSE(control(backlight(), name).enabled) << name;
        const SkinRect r = control(backlight(), name).main.rect;
        EXPECT_EQ(Hex(test::PixelOf(backlight(), (r.left + r.right) / 2, (r.top + r.bottom) / 2)), "000000") << name;
    }
    for (const char* name : {"Color Preview R", "Color Preview G", "Color Preview B"})
        EXPECT_FALSE(control(backlight(), name).enabled) << name;
    EXPECT_TRUE(page().colourField().isHidden());
    EXPECT_TRUE(page().colourBar().isHidden());
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(page().numberBox(k).isHidden());
    // Having no palette does not switch off the speed: this effect still uses the slider.
    EXPECT_TRUE(control(backlight(), "Speed").enabled);
    EXPECT_EQ(control(backlight(), "Basic Color Caption").fonts[kFontNormal].colour, 0x8A8A8Au);
}

// Effect 7 swaps the seven ordinary cells for "Basic Color A1" and "A2", which show palette
// entries 0 and 1. The marked cell is the one the record's colour index names.
TEST_F(LightingPagesTest, TheTwoColourEffectShowsOnlyItsTwoCellsAndNoSpeed) {
    runEffect(2, 7);
    for (int j = 1; j <= 7; ++j) EXPECT_FALSE(control(backlight(), "Basic Color" + std::to_string(j)).visible);
    for (int j = 0; j < 2; ++j) {
        const ColourCell& cell = control<ColourCell>(backlight(), "Basic Color A" + std::to_string(j + 1));
        EXPECT_TRUE(cell.visible);
        EXPECT_EQ(Hex(cell.colour), Hex(paletteColour(edited(), 7, j)));
        EXPECT_EQ(cell.checked, j == colourIndexOf(edited(), 7));
    }
    EXPECT_FALSE(control(backlight(), "Speed").enabled);
    // The disabled slider stands at 0, whatever speed is stored.
    EXPECT_EQ(control<SliderControl>(backlight(), "Speed").value, 0);

    // The second cell is index 1. For this effect the choice lies in the settings area, so it is
    // previewed at once, unlike the choice for Customize.
    click(backlight(), "Basic Color A2");
    EXPECT_EQ(colourIndexOf(edited(), 7), 1);
    expectSettingsPreview();
}

TEST_F(LightingPagesTest, TheNumberBoxesTakeDigitsOnlyAndClampTo0To255) {
    runEffect(0, 0);
    CentredEdit& red = page().numberBox(0);
    red.setFocus();
    // Selecting the text first makes the typed digits replace the old number instead of joining
    // it.
    red.selectAll();
    // The keys arrive one at a time: 3 and 30 are in range, and the last 0 makes 300, which is cut
    // to 255. The box, the palette's red byte and the control must then agree.
    QTest::keyClicks(&red, QStringLiteral("300"));
    EXPECT_EQ(red.text(), QStringLiteral("255"));
    EXPECT_EQ(paletteColour(edited(), 0) & 0xFF, 255u);
    EXPECT_EQ(control<NumberControl>(backlight(), "Color Preview R").value, 255);
    EXPECT_FALSE(commands().empty());

    QTest::keyClicks(&red, QStringLiteral("x"));
    EXPECT_EQ(red.text(), QStringLiteral("255"));

    // Deleting everything leaves no number to read; the box then shows 0 and the palette follows
    // it.
    red.selectAll();
    QTest::keyClick(&red, Qt::Key_Backspace);
    EXPECT_EQ(red.text(), QStringLiteral("0"));
    EXPECT_EQ(paletteColour(edited(), 0) & 0xFF, 0u);
    EXPECT_EQ(red.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(LightingPagesTest, CustomizeWithNoKeySelectedChangesOnlyTheSlotsParametersAndSendsNothing) {
    runEffect(1, kEffectCustomize);
    // A copy is needed here, since edited() returns a reference to the record that the click is
    // about to change.
    const ProfileRecord before = edited();
    click(backlight(), "Basic Color3");
    EXPECT_EQ(edited().customParams[1].colourIndex, 2);
    ProfileRecord expected = before;
    expected.customParams[1].colourIndex = 2;
    // Comparing the whole record byte by byte proves that nothing but the colour index of slot 1
    // changed, the colour maps included.
    EXPECT_EQ(std::memcmp(&expected, &edited(), sizeof expected), 0);
    EXPECT_TRUE(rig.model.recorded().empty());
}

TEST_F(LightingPagesTest, ARubberBandAndAPaletteCellPaintExactlyTheSelectedKeys) {
    runEffect(2, kEffectCustomize);
    EXPECT_TRUE(rig.window->lighting().keyboard().keysEnabled());
    rubberBand("KEY_LALT");
    EXPECT_EQ(selectedKeys(), (std::vector<std::string>{"KEY_LCTRL", "KEY_LWIN", "KEY_LALT"}));

    // Taken before the click as a copy of slot 2's map; the map sent is later compared against it.
    const KeyColourMap oldMap = edited().keyColours.maps[2];
    click(backlight(), "Basic Color5");
    const uint32_t colour = paletteColour(edited(), kEffectCustomize, 4);
    // A black palette entry would look the same as a key that was turned off, so the test insists
    // on a real colour.
    ASSERT_NE(colour, 0u);
    EXPECT_EQ(commands(), (std::vector<std::string>{"21", "22"}));
    const auto maps = mapsSent();
    ASSERT_EQ(maps.size(), 1u);
    ASSERT_EQ(maps[0].size(), 1u + kColourMapSize);
    EXPECT_EQ(maps[0][0], 32 + 2);
    // The map differs from the old one exactly at the three keys' bytes.
    const KeyMatrix& matrix = rig.core.leds.matrix();
    // Starts from the old map and changes three bytes per key, one in each colour plane. For a
    // colour of 0x123456 the red plane gets 0x56, the green 0x34 and the blue 0x12.
    std::vector<uint8_t> expected(reinterpret_cast<const uint8_t*>(&oldMap),
                                  reinterpret_cast<const uint8_t*>(&oldMap) + kColourMapSize);
    for (const char* key : {"KEY_LCTRL", "KEY_LWIN", "KEY_LALT"}) {
        const int at = matrix.keyColourOffset(keyIndexOfControl(key));
        // A negative offset means the key has no place in the map, and it must not be used as an
        // index.
        ASSERT_GE(at, 0) << key;
        expected[static_cast<std::size_t>(kRedPlane + at)] = colour & 0xFF;
        expected[static_cast<std::size_t>(kGreenPlane + at)] = (colour >> 8) & 0xFF;
        expected[static_cast<std::size_t>(kBluePlane + at)] = (colour >> 16) & 0xFF;
    }
    EXPECT_EQ(std::vector<uint8_t>(maps[0].begin() + 1, maps[0].end()), expected);
    // The selection stays for the next colour; with Ctrl held it is black.
    EXPECT_EQ(selectedKeys().size(), 3u);
    rig.model.clearRecorded();
    // With Ctrl held the cell's own colour does not matter: the still selected keys turn black and
    // one more map is sent.
    pointer.ctrl = true;
    click(backlight(), "Basic Color2");
    pointer.ctrl = false;
    for (const char* key : {"KEY_LCTRL", "KEY_LWIN", "KEY_LALT"})
        EXPECT_EQ(keyColour(edited(), matrix, 2, keyIndexOfControl(key)), 0u) << key;
    ASSERT_EQ(mapsSent().size(), 1u);
}

TEST_F(LightingPagesTest, TheKeySelectionGoesOnReloadAndWhenTheWindowCloses) {
    // Stored with a custom effect, so the keys stay enabled after a reload.
    runEffect(0, kEffectCustomize);
    rig.click("Apply");
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle(); }));
    // Reload comes first because Cancel closes the window. The second round also shows that the
    // first one emptied the selection, as it again finds exactly two keys.
    for (const char* command : {"Reload", "Cancel"}) {
        pointer.ctrl = true;
        click(keys(), "KEY_S");
        click(keys(), "KEY_D");
        pointer.ctrl = false;
        ASSERT_EQ(selectedKeys().size(), 2u) << command;
        rig.click(command);
        // The selection and the link may settle only after events have run, so both are waited for
        // together.
        EXPECT_TRUE(WaitFor([&] { return selectedKeys().empty() && rig.core.link.idle(); })) << command;
        EXPECT_TRUE(rig.window->lighting().keyboard().keysEnabled()) << command;
    }
    EXPECT_FALSE(rig.window->isVisible());
}

TEST_F(LightingPagesTest, ClickingAKeyTurnsALitKeyOffAndAnUnlitOneOnAndCtrlTogglesTheSelection) {
    runEffect(0, kEffectCustomize);
    const KeyMatrix& matrix = rig.core.leds.matrix();
    const int a = keyIndexOfControl("KEY_A");
    bool set = false;
    // Gives the key a colour directly in the record, so that the first click meets a lit key. This
    // sends no map, which is why a single map is expected after that click.
    rig.core.profiles.EditEdited([&](ProfileRecord& r) { set = setKeyColour(r, matrix, 0, a, 0x123456); });
    ASSERT_TRUE(set);
    click(keys(), "KEY_A");
    EXPECT_EQ(keyColour(edited(), matrix, 0, a), 0u);
    ASSERT_EQ(mapsSent().size(), 1u);
    EXPECT_EQ(mapsSent()[0][0], 32);
    click(keys(), "KEY_A");
    // The second click lights the key in the effect's palette colour and does not bring back
    // 0x123456.
    EXPECT_EQ(keyColour(edited(), matrix, 0, a), paletteColour(edited(), kEffectCustomize));

    pointer.ctrl = true;
    click(keys(), "KEY_S");
    click(keys(), "KEY_D");
    // The second Ctrl click on KEY_S takes it out again and leaves KEY_D selected.
    click(keys(), "KEY_S");
    pointer.ctrl = false;
    EXPECT_EQ(selectedKeys(), (std::vector<std::string>{"KEY_D"}));
    EXPECT_EQ(mapsSent().size(), 2u);  // toggling sends nothing

    // Any other effect: the keys are disabled and the selection is gone.
    runEffect(0, 0);
    EXPECT_FALSE(rig.window->lighting().keyboard().keysEnabled());
    EXPECT_TRUE(selectedKeys().empty());
    // runEffect() has just emptied the recorder, so one report caused by the disabled key would
    // show here.
    click(keys(), "KEY_A");
    EXPECT_TRUE(rig.model.recorded().empty());
}

// The change starts on the keyboard side: pump() delivers it, and the page has to follow without
// any click. Effect 5 is shown as "Wave" and, having no palette, hides the colour field.
TEST_F(LightingPagesTest, ALightingChangeOnTheKeyboardRedrawsThePage) {
    runEffect(0, 0);
    sim::LightingChange change;
    change.effect = 5;
    ASSERT_TRUE(rig.model.changeLighting(change));
    rig.backend->pump();
    ASSERT_TRUE(WaitFor([&] { return control(backlight(), "Backlight Effect").caption == QStringLiteral("Wave"); }));
    EXPECT_TRUE(page().colourField().isHidden());
}

TEST_F(LightingPagesTest, DraggingInTheColourFieldForASecondSendsAtMostElevenPreviews) {
    runEffect(0, 0);
    ColourField& field = page().colourField();
    ASSERT_FALSE(field.isHidden());
    const int y = field.height() / 4;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, y), field.mapToGlobal(QPointF(1, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &press);
    QElapsedTimer clock;
    clock.start();
    int x = 1;
    while (clock.elapsed() < 1000) {
        // Runs x from 1 to width - 2 and back to 1, off the outermost columns. With a width of
        // 360, 357 gives 358, and 358 % 358 + 1 gives 1. The hue differs at each step, so there is
        // always a new colour to send.
        x = x % (field.width() - 2) + 1;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), field.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &move);
        // Timers fire only while events are processed; without this call no delayed preview could
        // go out during the drag.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const std::vector<std::string> sent = commands();
    // Each preview opens with one "21", so counting those counts previews, however many writes
    // each contains.
    const auto previews = std::count(sent.begin(), sent.end(), "21");
    EXPECT_LE(previews, 11);
    EXPECT_GE(previews, 3);  // the keyboard follows the drag, not only its end
    // Picking the colour that is already selected sends nothing.
    ASSERT_TRUE(WaitFor([&] { return !rig.core.sync.TimerSetDeviceTemp.isActive(); }));
    rig.model.clearRecorded();
    page().onColourFieldPick(false);
    EXPECT_FALSE(rig.core.sync.TimerSetDeviceTemp.isActive());
    EXPECT_TRUE(rig.model.recorded().empty());
}

}  // namespace
}  // namespace varkel::app

namespace varkel::app {
namespace {

// A keyboard whose description gives only some keys a usable LED.
TEST(LightingPagesPartlyValid, KeysWithoutAUsableLedAreNeverPaintedOrWritten) {
    // Uses its own rig with a scripted device attached directly to the link, since the test needs
    // a keyboard description with gaps and faulty entries.
    testing::ProgramRig rig;
    ASSERT_TRUE(rig.window->buildMainWindow());
    testing::ScriptedDevice dev;
    rig.core.link.attach(&dev);
    rig.core.link.setReady(true);
    // 8 LED rows by 18 columns: row 7 is a real LED but has no place in a
    // profile's 6-row colour map.
    dev.setFeature(16, {0, 0, 8, 18, 8, 32, 0});
    std::vector<uint8_t> keyToLed(256, 0);
    const int inMap = keyIndexOfControl("KEY_Q");       // column 2, row 1
    const int belowMap = keyIndexOfControl("KEY_W");    // column 3, row 7
    const int outside = keyIndexOfControl("KEY_E");     // column 20: outside the matrix
    const int noCode = keyIndexOfControl("KEY_R");      // 0xFE
    // An entry is column * 8 + row + 1, and 0 means no LED. KEY_Q gets 18: 17 / 8 is column 2 and
    // the remainder 1 is the row. KEY_E gets 162, which is column 20 of a matrix with 18. KEY_T
    // keeps its 0.
    keyToLed[static_cast<std::size_t>(inMap)] = 2 * 8 + 1 + 1;
    keyToLed[static_cast<std::size_t>(belowMap)] = 3 * 8 + 7 + 1;
    keyToLed[static_cast<std::size_t>(outside)] = 20 * 8 + 1 + 1;
    keyToLed[static_cast<std::size_t>(noCode)] = 0xFF;
    dev.setFeature(17, keyToLed);
    // Three bytes for each of the 8 * 18 LEDs, all equal, so a key with an LED reads 0x404040 in
    // whatever order the colours are stored.
    dev.setFeature(19, std::vector<uint8_t>(8 * 18 * 3, 0x40));
    dev.setFeature(18, std::vector<uint8_t>(8 * 32, 7));
    ASSERT_TRUE(rig.core.leds.ReadKeyboardDescription());

    SkinPage& keys = *rig.window->pages().keyboardPage();
    rig.core.leds.RefreshKeyLeds(false);
    EXPECT_EQ(keys.FindControl<TintArea>("KEY_Q")->colour, 0x404040u);
    // KEY_W shows its live colour because the LED exists; lacking a place in the profile's map
    // matters only for painting.
    EXPECT_EQ(keys.FindControl<TintArea>("KEY_W")->colour, 0x404040u);
    for (const char* name : {"KEY_E", "KEY_R", "KEY_T"}) {
        EXPECT_EQ(keys.FindControl<TintArea>(name)->colour, 0u) << name;
        EXPECT_EQ(keys.FindControl<TintArea>(name)->alpha, lighting::kKeyTintAlpha) << name;
    }

    rig.core.profiles.EditEdited([&](ProfileRecord& record) {
        record.settings.block.activeLightSlot = 1;
        record.settings.block.slotEffect[1] = kEffectCustomize;
    });
    const ProfileRecord& record = rig.core.profiles.edited();
    rig.window->refreshAllPages();
    // All four keys are checked, including the three that cannot be stored, so the painting itself
    // has to leave those out.
    for (const char* name : {"KEY_Q", "KEY_W", "KEY_E", "KEY_R"}) keys.SetControlChecked(name, true);
    // `record` is a reference and follows the painting, so the earlier state has to be copied.
    const ProfileRecord before = record;
    EXPECT_TRUE(rig.window->lighting().keyboard().paintSelectedKeys(1, 0x00FF00));
    // Only KEY_Q's three bytes of map 1 changed.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < sizeof record; ++i)
        if (record.bytes()[i] != before.bytes()[i]) changed.push_back(i);
    // The position of KEY_Q in the second map: one whole map is skipped, then 1 * 18 + 2 = 20
    // bytes to row 1, column 2. Adding a plane's offset gives the byte of that colour.
    const std::size_t q = offsetof(ProfileRecord, keyColours) + kColourMapSize + 1 * 18 + 2;
    EXPECT_EQ(changed, (std::vector<std::size_t>{q + kGreenPlane}));  // red and blue stay 0
    EXPECT_EQ(keyColour(record, rig.core.leds.matrix(), 1, inMap), 0x00FF00u);
}

}  // namespace
}  // namespace varkel::app

namespace varkel {
namespace {

// The field and the bar on their own: the mouse and the arrow keys move the
// marker, and the bar runs from black to the field's colour.
TEST(ColourFieldWidgets, MouseAndArrowKeysPickAndTheBarShowsTheValueAxis) {
    // Qt allows widgets only once an application object exists, so this has to come before the
    // field and the bar.
    testing::WidgetApp();
    ColourField field;
    ColourBar bar;
    // The sizes make pixels easy to read as values: 360 columns for the degrees of hue, 101 rows
    // for saturation from 1 at the top to 0, and 256 columns in the bar for values 0 to 255.
    field.resize(360, 101);
    bar.resize(256, 10);
    int picks = 0;
    QObject::connect(&field, &ColourAxesWidget::colourPicked, [&] { ++picks; });
    field.setColour(hsvOfPacked(0x0000FF));  // red: hue 0, full saturation
    EXPECT_EQ(picks, 0);  // set by the program: no report

    // Column 120 in the top row is hue 120 at full saturation. The value stays as the red set
    // before had it, so the result is full green.
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(120, 0));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(field.packedColour(), 0x00FF00u);  // hue 120: green
    // One row down is one hundredth less saturation.
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(picks, 2);
    EXPECT_DOUBLE_EQ(field.colour().saturation, 0.99);
    QTest::keyClick(&field, Qt::Key_Up);
    QTest::keyClick(&field, Qt::Key_Up);  // already at the top: the same colour, no report
    EXPECT_EQ(picks, 3);
    EXPECT_EQ(field.packedColour(), 0x00FF00u);

    bar.setColour(hsvOfPacked(0x00FF00));
    const QImage shown = bar.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0).rgb() & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shown.pixelColor(51, 0).rgb() & 0xFFFFFF, 0x003300u);  // value 51 / 255
    // Column 0 is value 0, which is black for any hue.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(0, 5));
    EXPECT_EQ(bar.packedColour(), 0u);
}

}  // namespace
}  // namespace varkel
