// Recording keys into a macro: key events with chosen time stamps go through
// the same application event filter the program installs while recording.
#include "macro_window_fixture.h"

#include "macros/key_recorder.h"
#include "macros/macro_record.h"
#include "macros/x_key_map.h"

namespace varkel::testing {
namespace {

// A release is the press word with 0x4000 added. Delays are written as 0xC000 | milliseconds, so
// the top two bits tell the kinds apart.
constexpr uint16_t kPressA = 0x0004, kReleaseA = 0x4004, kPressB = 0x0005, kReleaseB = 0x4005;

TEST(KeyIdentity, XKeysGiveTheRowsOfTheirKeysWhateverNumLockSays) {
    struct Case {
        const char* key;
        XKey x;
        uint16_t keyCode;
    };
    // A key code of 0 leaves only the symbol to go by, so those rows test the lookup by symbol.
    // Keypad 7 has one key code and two symbols, and both must end at 0x005F, while Home must stay
    // apart at 0x004A.
    const Case cases[] = {
        {"keypad 7, NumLock off", kKeypad7NumLockOff, 0x005F},
        {"keypad 7, NumLock on", kKeypad7NumLockOn, 0x005F},
        {"keypad 7 known only by its symbol", {0, 0xFF95}, 0x005F},
        {"keypad . known only by its symbol", {0, 0xFF9F}, 0x0063},
        {"Home", kKeyHome, 0x004A},
        {"Home known only by its symbol", {0, 0xFF50}, 0x004A},
        {"keypad Enter", kKeypadEnter, 0x0058},
        {"keypad Enter known only by its symbol", {0, 0xFF8D}, 0x0058},
        {"Enter", {36, 0xFF0D}, 0x0028},
        {"Volume+", kVolumeUp, 0x80E9},
        {"right Ctrl", {105, 0xFFE4}, 0x00E4},
        {"ISO backslash", {94, 0x3C}, 0x0064},
        {"F24", {202, 0xFFD5}, 0x0073},
        {"letter on another layout", {0, 0x71}, 0x0014},
    };
    for (const Case& c : cases) {
        // The lookup takes two steps, from the X key to a virtual key and from there to the key
        // code. The extended flag has to go along, since Enter and keypad Enter share a virtual
        // key and differ only in that flag.
        const auto vk = VirtualKeyOfXKey(c.x.keycode, c.x.keysym);
        ASSERT_TRUE(vk) << c.key;
        EXPECT_EQ(IdentifyKey(vk->code, vk->extended).keyCode, c.keyCode) << c.key;
    }
    // Two different ways to fail: an unknown symbol gives an empty result, while a virtual key
    // without a code is identified with key code 0.
    EXPECT_FALSE(VirtualKeyOfXKey(0, 0xFE34));  // a symbol no key of the table has
    EXPECT_EQ(IdentifyKey(0x15, false).keyCode, 0);  // an input-method key has no code
}

TEST(RecordedDelay, FollowsTheDelayMode) {
    struct Case {
        uint32_t gap;
        uint8_t mode;
        int32_t fixed;
        std::optional<uint16_t> word;
    };
    // A measured gap of 250 is 0xFA and gives 0xC0FA. A fixed delay of 30 gives 0xC01E whether the
    // gap was 250 or 1, and fixed values below 1 are raised to 1. A gap of 0 gives no word, even
    // with a fixed delay.
    const Case cases[] = {
        {250, kDelaysRecorded, 20, 0xC0FA},
        {250, 0, 20, std::nullopt},
        {250, kDelaysRecorded | kFixedDelay, 30, 0xC01E},
        {1, kDelaysRecorded | kFixedDelay, 30, 0xC01E},
        {250, kDelaysRecorded | kFixedDelay, 0, 0xC001},
        {250, kDelaysRecorded | kFixedDelay, -7, 0xC001},
        {0, kDelaysRecorded, 20, std::nullopt},
        {0, kDelaysRecorded | kFixedDelay, 30, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto word = RecordedDelay(c.gap, c.mode, c.fixed);
        EXPECT_EQ(word ? std::optional<uint16_t>(word->value) : std::nullopt, c.word) << c.gap << " " << int(c.mode);
    }
}

class Recording : public MacroWindowTest {
protected:
    // Records into macro "Rec" (the only macro) with `delayMode` and `fixed`
    // delay, feeding the keys with `feed`; answers the rows shown and the
    // words stored when the recording stopped.
    std::vector<uint16_t> record(uint8_t delayMode, int32_t fixed, const std::function<void()>& feed,
                                 std::vector<uint16_t> before = {}) {
        // The delay settings go into the stored macro, so recording picks them up when the window
        // loads it, as with a macro from an earlier session.
        FunctionRecord macro = NamedMacro(u"Rec", before);
        macro.header.delayMode = delayMode;
        macro.header.fixedDelay.set(fixed);
        writeMacros({macro});
        FunctionRecord key = macro;
        std::vector<uint16_t> shown;
        runManager(key, [&] {
            feed();
            // The rows are read before the recording is stopped, since stopping can change the
            // list: without any keys it brings the stored events back. `feed` may already have
            // stopped the recording, or it may have ended at its limit, hence the test before
            // stopRecording().
            shown = eventWords();
            if (window.recording()) window.stopRecording();
            // Confirming keeps the result, so a caller can compare storedWords(0) with the
            // returned rows after the window has closed.
            window.confirm();
        });
        return shown;
    }
};

TEST_F(Recording, AHeldForASecondGivesPressDelayRelease) {
    const auto rows = record(kDelaysRecorded, 20, [&] {
        // -1 names no row to insert behind: the recording starts with an empty list and replaces
        // the macro's events.
        window.startRecording(-1);
        ASSERT_TRUE(window.keyCapture().installed());
        sendKey(kKeyA, true, 10'000);
        // The repeats of a held key: flagged by the server, and as a repeated
        // press of the same key.
        for (quint64 t = 10'500; t < 11'000; t += 33) sendKey(kKeyA, true, t, true);
        // This repeat lacks the auto-repeat flag, so it can only be recognised by the key being
        // down already. Had it counted, the delay before the release would be 10 ms instead of
        // 1000.
        sendKey(kKeyA, true, 10'990);
        sendKey(kKeyA, false, 11'000);
    });
    EXPECT_EQ(rows, (std::vector<uint16_t>{kPressA, 0xC000 | 1000, kReleaseA}));
    EXPECT_EQ(storedWords(0), rows);
    // Once the recording has ended, the filter must be off the application again, or it would go
    // on seeing every key.
    EXPECT_FALSE(window.keyCapture().installed());
}

TEST_F(Recording, GapsBecomeDelayRowsAsTheModeSays) {
    struct Case {
        const char* what;
        uint8_t mode;
        int32_t fixed;
        quint64 gap;
        std::vector<uint16_t> rows;
    };
    // The cap is 5000 ms, so 7000 becomes 0xC000 | 5000. The other rows take the fixed value,
    // raise a stored 0 to 1, or leave the delay row out.
    const std::vector<Case> cases = {
        {"a 7 s gap is capped", kDelaysRecorded, 20, 7000, {kPressA, 0xC000 | 5000, kPressB}},
        {"fixed delay replaces the gap", kDelaysRecorded | kFixedDelay, 30, 640, {kPressA, 0xC000 | 30, kPressB}},
        {"a stored fixed delay of 0 gives 1 ms", kDelaysRecorded | kFixedDelay, 0, 640,
         {kPressA, 0xC000 | 1, kPressB}},
        {"a zero gap adds no delay", kDelaysRecorded, 20, 0, {kPressA, kPressB}},
        {"without delays", 0, 20, 640, {kPressA, kPressB}},
    };
    for (const Case& c : cases) {
        const auto rows = record(c.mode, c.fixed, [&] {
            window.startRecording(-1);
            sendKey(kKeyA, true, 50'000);
            // The gap lies only in the time stamps, so the 7 s case needs no waiting. The first
            // key has nothing to measure from and gets no delay row.
            sendKey(kKeyB, true, 50'000 + c.gap);
        });
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST_F(Recording, KeypadNavigationAndConsumerKeysGiveTheirWords) {
    const auto rows = record(0, 20, [&] {
        window.startRecording(-1);
        tap(kKeypad7NumLockOff, 100, 110);
        tap(kKeyHome, 120, 130);
        tap(kKeypadEnter, 140, 150);
        tap(kVolumeUp, 160, 170);
    });
    // Volume+ has the key code 0x80E9, but its words are 0x10E9 and 0x50E9, because the top two
    // bits of a word hold the kind of event.
    EXPECT_EQ(rows, (std::vector<uint16_t>{0x005F, 0x405F, 0x004A, 0x404A, 0x0058, 0x4058, 0x10E9, 0x50E9}));
}

TEST_F(Recording, StopsAtTheLimitOfItsDelayMode) {
    for (const uint8_t mode : {uint8_t(kDelaysRecorded), uint8_t(0)}) {
        bool stoppedItself = false;
        const auto rows = record(mode, 20, [&] {
            window.startRecording(-1);
            // Two keys at the same moment, then taps with gaps: with delays
            // on, every key after the first two adds a delay row too.
            sendKey(kKeyA, true, 900);
            sendKey(kKeyB, true, 900);
            quint64 t = 1000;
            // The count of 200 only keeps the loop finite should the recording never stop by
            // itself. The taps are 5 ms long and 5 ms apart, so no gap among them is zero.
            for (int i = 0; i < 200 && window.recording(); ++i) {
                tap(i % 2 ? kKeyA : kKeyB, t, t + 5);
                t += 10;
            }
            stoppedItself = !window.recording();
        });
        EXPECT_TRUE(stoppedItself) << int(mode);
        // The size must match the limit exactly; a key that brings a delay row with it may not
        // push the list beyond it.
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(RecordingLimit(mode))) << int(mode);
        // Stopping at the limit has to store the rows just as stopRecording() does.
        EXPECT_EQ(storedWords(0), rows);
    }
}

TEST_F(Recording, StartRecordAfterARowInsertsBehindIt) {
    const std::vector<uint16_t> ten = {0x001E, 0x401E, 0x001F, 0x401F, 0x0020,
                                       0x4020, 0x0021, 0x4021, 0x0022, 0x4022};
    const auto rows = record(0, 20, [&] {
        // Row 3 is 0x401F, the fourth word, so the new rows must become 4 and 5 and the old rows
        // from 4 on move down by two.
        window.eventList()->setCurrentRow(3);
        ASSERT_TRUE(window.prepareEventMenu());
        window.runEventMenuEntry(EventMenuEntry::StartRecordAfter);
        ASSERT_TRUE(window.recording());
        tap(kKeyA, 100, 200);
        EXPECT_EQ(window.eventList()->currentRow(), 5);  // the last inserted row
    }, ten);
    // The expected list is the first four words, the recorded pair and then the remaining six,
    // twelve in all.
    std::vector<uint16_t> expected(ten.begin(), ten.begin() + 4);
    expected.insert(expected.end(), {kPressA, kReleaseA});
    expected.insert(expected.end(), ten.begin() + 4, ten.end());
    EXPECT_EQ(rows, expected);
}

TEST_F(Recording, ReturningToTheProgramResetsTheDelayClock) {
    const auto rows = record(kDelaysRecorded, 20, [&] {
        window.startRecording(-1);
        sendKey(kKeyA, true, 1000);
        // The change of program is reported to the capture directly, so the test does not depend
        // on a window manager moving the focus.
        window.keyCapture().applicationDeactivated();
        EXPECT_FALSE(window.keyCapture().installed());
        sendKey(kKeyA, false, 1500);  // typed into another program: not seen
        window.keyCapture().applicationActivated();
        EXPECT_TRUE(window.keyCapture().installed());
        sendKey(kKeyB, true, 4000);
    });
    // Without the reset the rows would hold a delay of 3000 ms between the keys, from 1000 to
    // 4000. The release at 1500 is absent as well.
    EXPECT_EQ(rows, (std::vector<uint16_t>{kPressA, kPressB}));
}

// Counts the key presses that reach a widget.
class KeyProbe : public QObject {
public:
    int presses = 0;

protected:
    // Returning false passes every event on, so the probe counts without changing what the widget
    // gets.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

TEST_F(Recording, KeysAreSwallowedOnlyWhileTheActiveWindowRecords) {
    record(kDelaysRecorded, 20, [&] {
        // The swallowing depends on the window being active, so the test waits until the platform
        // has activated it.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &window; }));
        KeyProbe probe;
        window.eventList()->setFocus();
        // Qt runs filters on the application before those on the receiving object, so a key
        // swallowed by the capture never gets to this probe. sendKey() aims at the focus widget,
        // which is why the list takes the focus first.
        window.eventList()->installEventFilter(&probe);
        window.keyCapture().setKeyCapture(true, false);  // installed, nothing recording
        sendKey(kKeyA, true, 100);
        EXPECT_EQ(probe.presses, 1);
        window.startRecording(-1);
        sendKey(kKeyB, true, 200);
        sendKey({0, 0xFE34}, true, 300);  // a key without a row: not recorded, still swallowed
        sendKey(kKeyB, true, 400, true);  // an automatic repeat likewise
        // Still 1 after three more presses: the recorded key, the unknown key and the repeat were
        // all swallowed, though only the first became a row.
        EXPECT_EQ(probe.presses, 1);
        EXPECT_EQ(eventWords(), (std::vector<uint16_t>{kPressB}));
        window.stopRecording();
        EXPECT_FALSE(window.keyCapture().installed());
        sendKey(kKeyA, true, 500);
        EXPECT_EQ(probe.presses, 2);
        window.eventList()->removeEventFilter(&probe);
    });
}

TEST_F(Recording, StoppingWithoutKeysKeepsTheStoredEvents) {
    const std::vector<uint16_t> before = {kPressA, 0xC00A, kReleaseA};
    record(kDelaysRecorded, 20, [&] {
        window.startRecording(-1);
        // Starting empties only the shown list. The stored events stay until there is something to
        // replace them, which is what lets the stop below bring them back.
        EXPECT_EQ(window.eventList()->count(), 0);
        window.stopRecording();
        EXPECT_EQ(eventWords(), before);
    }, before);
    EXPECT_EQ(storedWords(0), before);
}

TEST_F(Recording, WithoutASelectedMacroTheRecordButtonOnlyWarns) {
    writeMacros({NamedMacro(u"Rec")});
    FunctionRecord none = DefaultMacroRecord();
    bool warned = false;
    runManager(none, [&] {
        // answerNextMessage() would close the message without looking at it, so this handler reads
        // the caption first. `warned` starts as false, so the last check also fails if no message
        // appears at all.
        auto c = QObject::connect(&messages, &SkinMessageBox::pageShown, &messages, [&](SkinPage* page) {
            warned = page->FindSkinControl("Caption Message")->caption ==
                     QStringLiteral("Before you start recording, please select the macro!");
            // The click waits for a zero timer, so that it arrives after the page has finished
            // showing and not from inside its signal.
            QTimer::singleShot(0, page, [page] { page->FireControlClick("BUTTON_OK"); });
        });
        window.page()->FireControlClick("BUTTON_Start_Record");
        // The handler refers to `warned`, a local of this test, while `messages` belongs to the
        // fixture and lives longer.
        QObject::disconnect(c);
        EXPECT_FALSE(window.recording());
        EXPECT_FALSE(window.keyCapture().installed());
    });
    EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace varkel::testing
