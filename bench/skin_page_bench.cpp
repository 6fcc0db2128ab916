// Cost of the skin engine's two hot paths on the main window page: one
// mouse move that changes one control's look, and a full page redraw.
// Uses the default skin's "skin_config.ini" from the program folder; where
// it has not been drawn yet, a generated page of the same size and control
// count stands in.
#include "skin/skin_page.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace varkel {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_skin";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VARKEL_OFFSCREEN_SCREEN);
    static QApplication app(argc, argv);
    return app;
}

// A 1000 x 640 page with 40 buttons in four looks, written as BMP files.
QString WriteStandInPage(const QTemporaryDir& dir) {
    const QColor looks[4] = {QColor(40, 42, 46), QColor(60, 62, 68), QColor(250, 200, 140), QColor(30, 30, 30)};
    const char* files[4] = {"n.bmp", "o.bmp", "d.bmp", "x.bmp"};
    for (int i = 0; i < 4; ++i) {
        QImage image(1000, 640, QImage::Format_RGB888);
        image.fill(looks[i]);
        image.save(dir.filePath(files[i]), "BMP");
    }
    std::ofstream ini(dir.filePath("skin_config.ini").toStdString());
    ini << "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=d.bmp\nDisable=x.bmp\n[BUTTONPOS]\n";
    for (int i = 0; i < 40; ++i)
        ini << i << "=Button" << i << "," << 20 + (i % 8) * 120 << "," << 20 + (i / 8) * 120 << ",100,32\n";
    return dir.path();
}

struct BenchPage {
    bool appReady = (App(), true);  // before any widget
    QTemporaryDir standIn;
    QWidget owner;
    std::unique_ptr<SkinPage> page;
    QPoint onControl;
    QPoint emptySpot;
    QString source;

    BenchPage() {
        QString folder = QStringLiteral(VARKEL_PROGRAM_DIR "/skins");
        source = "default skin";
        if (!QFile::exists(folder + "/skin_config.ini")) {
            folder = WriteStandInPage(standIn);
            source = "stand-in page";
        }
        page = SkinPage::CreateSkinPage(folder, "skin_config.ini", &owner, [](SkinPage&, SkinControl*) {}, 0, 0);
        if (!page || page->controls().empty()) return;
        SkinPointerState state = SystemPointerState();
        state.ownerInFront = [](const QWidget*) { return true; };
        state.leftButtonDown = [] { return false; };
        page->setPointerState(state);
        for (const auto& c : page->controls()) page->SetControlCaption(c->name, QString::fromStdString(c->name));
        page->RedrawSkinPage();
        // A visible control whose middle no other control covers, and a spot
        // that no control covers.
        auto covered = [&](QPoint p, const SkinControl* except) {
            for (const auto& c : page->controls()) {
                const SkinRect& r = c->main.rect;
                if (c.get() != except && p.x() >= r.left && p.x() <= r.right + std::abs(c->slantX) &&
                    p.y() >= r.top && p.y() <= r.bottom + std::abs(c->slantY))
                    return true;
            }
            return false;
        };
        for (const auto& c : page->controls()) {
            const SkinRect& r = c->main.rect;
            const QPoint middle(r.left + r.width() / 2, r.top + r.height() / 2);
            if (c->visible && r.width() > 10 && !covered(middle, c.get())) {
                onControl = middle;
                break;
            }
        }
        for (int y = 2; y < page->backBuffer().height() && emptySpot.isNull(); y += 7)
            for (int x = 2; x < page->backBuffer().width(); x += 7)
                if (!covered({x, y}, nullptr)) {
                    emptySpot = {x, y};
                    break;
                }
    }
};

BenchPage& Page() {
    static BenchPage page;
    return page;
}

void BM_MouseMoveChangingOneControl(benchmark::State& state) {
    BenchPage& p = Page();
    if (!p.page) {
        state.SkipWithError("no page");
        return;
    }
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const QPoint at = on ? p.onControl : p.emptySpot;
        p.page->MouseEvent(at.x(), at.y(), false, true);
    }
    state.SetLabel(p.source.toStdString() + ", " + std::to_string(p.page->controls().size()) + " controls");
}
BENCHMARK(BM_MouseMoveChangingOneControl)->Unit(benchmark::kMicrosecond);

void BM_FullPageRedraw(benchmark::State& state) {
    BenchPage& p = Page();
    if (!p.page) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) p.page->RedrawSkinPage();
    state.SetLabel(p.source.toStdString() + ", " + std::to_string(p.page->backBuffer().width()) + "x" +
                   std::to_string(p.page->backBuffer().height()));
}
BENCHMARK(BM_FullPageRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkel

BENCHMARK_MAIN();
