// Typing a text key into another program's window under sway, through the
// compositor's virtual keyboard: from the key report of the simulated
// keyboard to the last character the focused window received. The text is
// the X11 typing bench's 520 characters, mostly Chinese characters over
// more distinct characters than one keymap holds, so it goes in parts,
// each with a keymap of its own. "ms_per_character" is the figure to watch
// (the aim is at most 2); "ms_per_character_typed" stops once the typist
// is done (every key taken by the compositor, the seat's keymap back). A
// headless sway of its own is started; without one the benchmark is
// skipped.

// First: the record layout has members named "slots", which Qt's keyword
// macro would otherwise swallow.
#include "text_key_keyboard.h"

#include <benchmark/benchmark.h>

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <filesystem>
#include <string>
#include <system_error>

#include "device/device_link.h"
#include "keys/key_actions.h"
#include "keys/text_typing.h"
#include "platform/input/virtual_keyboard_typist.h"
#include "support/sway_session.h"
#include "support/test_keyboard.h"

namespace {

using namespace varkel;
namespace fs = std::filesystem;


std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code e;
    const std::uintmax_t size = fs::file_size(file, e);
    return e ? 0 : size;
}

// Runs the event loop until `done` holds or `timeoutMs` passed.
template <typename Done>
bool RunUntil(Done done, int timeoutMs = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_TypeTextKeyOnSway(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_typing_sway";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARKEL_OFFSCREEN_SCREEN);
    static QApplication app(argc, argv);

    testing::SwaySession sway;
    if (!sway.running()) {
        state.SkipWithError(("no compositor: " + sway.error()).c_str());
        return;
    }
    // The window of another program that has the focus, and the seat's own
    // keyboard, whose first key gives the seat its keymap.
    const fs::path folder = fs::path(sway.homeFolder()) / "receiver";
    fs::create_directories(folder);
    sway.handOver(folder.string());
    testing::TestKeyboard seatKeyboard(sway);
    testing::SessionProgram receiver = sway.start({VARKEL_TEXT_RECEIVER, folder.string()});
    const fs::path received = folder / "text";
    if (!seatKeyboard.ready() || !RunUntil([&] { return fs::exists(folder / "focused"); })) {
        state.SkipWithError("the receiving window did not get the focus");
        return;
    }
    seatKeyboard.tap(KEY_Q, 1);
    std::string why;
    auto typist = platform::VirtualKeyboardTypist::open(why, sway.socketPath().c_str());
    if (!RunUntil([&] { return SizeOf(received) == 1; }) || !typist) {
        state.SkipWithError(("no virtual keyboard: " + why).c_str());
        return;
    }
    TextTyper typer(std::move(typist), {}, {});

    // The keyboard's P1 holds the text key.
    bench::TextKeyKeyboard keyboard;
    const std::u16string text = bench::BenchText();
    const std::uintmax_t textBytes = static_cast<std::uintmax_t>(QString::fromStdU16String(text).toUtf8().size());
    QObject::connect(&keyboard.link, &device::DeviceLink::keyActionRequested, &typer, [&](int code) {
        if (code == kActionSendTextBase) typer.typeText(text);
    });
    bool finished = false;
    QObject::connect(&typer, &TextTyper::typingFinished, [&] { finished = true; });

    QElapsedTimer clock;
    double typedMs = 0;
    double receivedMs = 0;
    std::uintmax_t expected = SizeOf(received);
    for (auto _ : state) {
        finished = false;
        expected += textBytes;
        clock.start();
        keyboard.pressTextKey();
        if (!RunUntil([&] { return finished; })) {
            state.SkipWithError("the typist did not finish");
            return;
        }
        typedMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (!RunUntil([&] { return SizeOf(received) >= expected; })) {
            state.SkipWithError("the text did not arrive whole");
            return;
        }
        receivedMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    const double characters = static_cast<double>(state.iterations()) * static_cast<double>(text.size());
    state.counters["ms_per_character"] = receivedMs / characters;
    state.counters["ms_per_character_typed"] = typedMs / characters;
}
BENCHMARK(BM_TypeTextKeyOnSway)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
