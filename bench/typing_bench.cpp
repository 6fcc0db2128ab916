// Typing a text key into another program's window under X11, from the key
// report of the simulated keyboard to the last character injected. The text
// is 520 characters, mostly Chinese characters that no layout key carries,
// so most of them go through the spare keycodes; "ms_per_character" is the
// figure to watch (the aim is at most 2). A private Xvfb is started; without
// one the benchmark is skipped.

// First: the record layout has members named "slots", which Qt's keyword
// macro would otherwise swallow.
#include "text_key_keyboard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "support/x11_text_receiver.h"
#include "device/device_link.h"
#include "keys/key_actions.h"
#include "keys/text_typing.h"
#include "support/x_server.h"

namespace {

using namespace varkel;


void BM_TypeTextKey(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_typing";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARKEL_OFFSCREEN_SCREEN);
    static QApplication app(argc, argv);

    testing::XServer server{640, 480};
    if (!server.running()) {
        state.SkipWithError("no X server could be started");
        return;
    }
    testing::X11TextReceiver receiver(server.display());
    auto typist = platform::XTestTypist::open(server.display().c_str());
    if (!receiver.ready() || !typist) {
        state.SkipWithError("the X server does not answer");
        return;
    }
    TextTyper typer(std::move(typist), {}, {});

    // The keyboard's P1 holds the text key; its report reaches the typist
    // through the link, as in the program.
    bench::TextKeyKeyboard keyboard;
    const std::u16string text = bench::BenchText();
    QObject::connect(&keyboard.link, &device::DeviceLink::keyActionRequested, &typer, [&](int code) {
        if (code == kActionSendTextBase) typer.typeText(text);
    });
    bool finished = false;
    QObject::connect(&typer, &TextTyper::typingFinished, [&] { finished = true; });

    QElapsedTimer clock;
    double totalMs = 0;
    for (auto _ : state) {
        finished = false;
        clock.start();
        keyboard.pressTextKey();
        while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["ms_per_character"] = totalMs / static_cast<double>(state.iterations()) / 520.0;
    state.counters["spare_keycodes"] = static_cast<double>(typer.x11()->spareKeycodes());
}
BENCHMARK(BM_TypeTextKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
