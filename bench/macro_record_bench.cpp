// Cost of recording one key transition in the macro window: from the key
// event entering the application's key filter to its row being painted in
// the event list, with 120 rows already in the list. The rows added are
// taken out again outside the timing, so every transition meets a list of
// 120 rows. Runs inside the window's modal loop, as a recording does.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <filesystem>

#include "i18n/language_tables.h"
#include "macros/macro_file.h"
#include "macros/macro_table.h"
#include "macros/macro_window.h"
#include "skin/skin_message.h"

namespace varkel {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_macros";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARKEL_OFFSCREEN_SCREEN);
    static QApplication app(argc, argv);
    return app;
}

constexpr int kRowsBefore = 120;

void BM_RecordOneKeyTransition(benchmark::State& state) {
    App();
    QTemporaryDir dir;
    const std::filesystem::path folder(dir.path().toStdString());
    const QString skins = QStringLiteral(VARKEL_PROGRAM_DIR "/skins/");

    // One macro, delays off, so that every transition adds one row.
    MacroTable table(MacroFilePath(folder));
    table.loadMacroFile(false);
    const int row = table.addMacro();
    table.workingRecord.header.delayMode = 0;
    table.renameMacro(row, u"Bench");
    table.saveMacroFile();

    Localisation texts;
    texts.setting = 0;
    texts.ChooseLanguage(Language::English);
    SkinMessageBox messages(skins, texts, nullptr);
    MacroWindow window(skins, table, texts, messages, nullptr);
    QListWidget& list = *window.eventList();
    bool ran = false;

    QObject::connect(&window, &MacroWindow::windowShown, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            quint64 time = 1000;
            bool press = true;
            auto transition = [&] {
                QKeyEvent key(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0x61,
                              0);
                key.setTimestamp(time);
                QApplication::sendEvent(&list, &key);
                time += 10;
                press = !press;
            };
            // A recording that has reached 120 rows.
            window.startRecording(-1);
            for (int i = 0; i < kRowsBefore; ++i) transition();
            if (list.count() != kRowsBefore) state.SkipWithError("the first rows were not recorded");
            for (auto _ : state) {
                transition();
                list.viewport()->repaint();
                state.PauseTiming();
                if (list.count() != kRowsBefore + 1) state.SkipWithError("the transition was not recorded");
                delete list.takeItem(list.count() - 1);
                state.ResumeTiming();
            }
            ran = true;
            window.cancel();
        });
    });
    FunctionRecord key = table.record(row);
    window.runMacroManager(key);
    if (!ran) state.SkipWithError("the macro window did not open");
}
BENCHMARK(BM_RecordOneKeyTransition)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varkel

BENCHMARK_MAIN();
