/*
 * Sets up a copy of the built program beside its simulated keyboard, then answers a test's
 * questions from three sources: sway's window tree, the program's trace file and the skin files in
 * the copied folder. `start()` comes first, as it fills the folder that the trace and skin methods
 * read. The waiting methods poll through `Eventually`, reading their source afresh each round.
 * `waitForKeyboard` and `commandsSent` need a start with the trace on.
 */
#include "sway_program.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "skin/image_file.h"
#include "skin/skin_description.h"
#include "skin/skin_pixels.h"
#include "support/temp_folder.h"

namespace varkel::testing {
namespace {

namespace fs = std::filesystem;

// The program's windows in the compositor's tree, in tree order.
void CollectWindows(const nlohmann::json& node, std::vector<QRect>& windows) {
    // `app_id` can be absent or null, hence the type check before the comparison. Windows sway
    // does not show at the moment are left out.
    if (node.value("app_id", nlohmann::json()).is_string() && node["app_id"] == "varkel" &&
        node.value("visible", false)) {
        // `window_rect` is relative to `rect`: a `rect` at (100, 50) with a `window_rect` at (2,
        // 26) puts the content at (102, 76) on the output.
        const auto& r = node["rect"];
        const auto& w = node["window_rect"];
        windows.emplace_back(r["x"].get<int>() + w["x"].get<int>(), r["y"].get<int>() + w["y"].get<int>(),
                             w["width"].get<int>(), w["height"].get<int>());
    }
    for (const char* children : {"nodes", "floating_nodes"})
        if (node.contains(children))
            for (const auto& child : node[children]) CollectWindows(child, windows);
}

}  // namespace

// The condition is tested before the clock, so a timeout of 0 still gives it at least one try. A
// slow `done` can overrun the timeout, as it is not interrupted.
bool Eventually(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Lets replies and calls that come in through Qt, such as D-Bus answers, reach the test
        // while it waits.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool SwayProgram::start(bool trace, const std::vector<std::string>& extraEnvironment,
                        const std::vector<std::string>& arguments) {
    const char* built = std::getenv("VARKEL_PROGRAM_DIR");
    if (!built || !fs::exists(fs::path(built) / "varkel")) {
        error_ = "no built program";
        return false;
    }
    // A program folder of its own: the program writes its settings beside
    // itself, as the session's user.
    folder_ = sway_.homeFolder() + "/program";
    // With no overwrite option the copy throws on a file that is already there, so the session's
    // home must not hold a program folder yet.
    fs::copy(built, folder_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // Settings and a trace left in the built folder must not come along: old trace lines could
    // satisfy `waitForKeyboard` before the program has done anything.
    fs::remove_all(fs::path(folder_) / "config");
    fs::remove(fs::path(folder_) / "config.ini");
    fs::remove(fs::path(folder_) / "varkel-trace.log");
    // The settings start as the shipped ones do, with the trace on and the
    // language the test chose.
    if (trace || language_ != -1) {
        std::string settings = ReadText(fs::path(folder_) / "config-set.ini");
        // Replaces the first "Language=" up to its line's end: with `language_` 2, "Language=0"
        // becomes "Language=2". On a last line without a newline the replacement runs to the end
        // of the text. Settings without that key stay as they are.
        if (const auto at = settings.find("Language="); language_ != -1 && at != std::string::npos)
            settings.replace(at, settings.find('\n', at) - at, "Language=" + std::to_string(language_));
        if (trace) settings += "\n[Setting]\nTrace=1\n";
        WriteText(fs::path(folder_) / "config.ini", settings);
    }
    // After the last write by the test and before both starts, so that the session's user gets the
    // complete folder.
    sway_.handOver(folder_);

    // The keyboard comes first and its socket is awaited, so the program finds it plugged in from
    // the beginning.
    keyboard_ = sway_.start({folder_ + "/varkel-sim", "--memory-only"}, {}, sway_.homeFolder() + "/sim.log");
    const fs::path sockets = fs::path(sway_.runtimeFolder()) / "varkel-hid";
    if (!Eventually([&] {
            // With the error code, a folder that does not exist yet reads as empty instead of
            // throwing, and the poll goes on.
            std::error_code e;
            for (const auto& entry : fs::directory_iterator(sockets, e))
                if (entry.path().extension() == ".sock") return true;
            return false;
        })) {
        error_ = "the simulated keyboard made no socket: " + ReadText(sway_.homeFolder() + "/sim.log");
        return false;
    }
    std::vector<std::string> argv = {folder_ + "/varkel"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_ = sway_.start(argv, extraEnvironment, sway_.homeFolder() + "/varkel.log");
    // True means only that the process started; its window and the keyboard are awaited
    // separately.
    if (!program_.started()) error_ = "the program did not start";
    return program_.started();
}

std::string SwayProgram::log() const { return ReadText(sway_.homeFolder() + "/varkel.log"); }

std::string SwayProgram::trace() const { return ReadText(fs::path(folder_) / "varkel-trace.log"); }

std::vector<QRect> SwayProgram::waitForWindow(std::size_t count, int timeoutMs) const {
    std::vector<QRect> windows;
    Eventually(
        [&] {
            // Each round counts anew; otherwise windows of earlier rounds would add up. After a
            // timeout the caller gets the last reading, whose size differs from `count`.
            windows.clear();
            if (const auto tree = sway_.swaymsg("get_tree")) CollectWindows(nlohmann::json::parse(*tree), windows);
            return windows.size() == count;
        },
        timeoutMs);
    return windows;
}

std::vector<int> SwayProgram::commandsSent() const {
    std::vector<int> commands;
    std::istringstream lines(trace());
    for (std::string line; std::getline(lines, line);) {
        // "hh:mm:ss.zzz out      04 21 ... | 0x21 ..."
        std::istringstream words(line);
        // For "12:00:00.000 out 04 21" the direction is "out", the report id "04" and the command
        // "21", read as hexadecimal and stored as 33. Lines with another second word are skipped.
        std::string time, direction, reportId, command;
        words >> time >> direction >> reportId >> command;
        if (direction == "out" && !command.empty()) commands.push_back(std::stoi(command, nullptr, 16));
    }
    return commands;
}

bool SwayProgram::waitForKeyboard(int timeoutMs) const {
    return Eventually(
        [&] {
            // Only the latest of each message counts. Disabled at position 100 and enabled at 250
            // means ready; a further "window disabled" at 400 locks it again. A window that was
            // never disabled counts as enabled.
            const std::string lines = trace();
            const std::size_t shown = lines.rfind("window shows the keyboard's state");
            const std::size_t disabled = lines.rfind("window disabled");
            const std::size_t enabled = lines.rfind("window enabled");
            const bool locked = disabled != std::string::npos && (enabled == std::string::npos || enabled < disabled);
            return shown != std::string::npos && !locked;
        },
        timeoutMs);
}

// The image is loaded into memory before the temporary folder goes. It has the same pixel format
// as `pagePicture`, so the two can be compared directly; a failed capture gives a null image.
QImage SwayProgram::screenshot(const QRect& area) const {
    TempFolder folder;
    const std::string file = (folder / "shot.png").string();
    if (!sway_.screenshot(file, area.x(), area.y(), area.width(), area.height())) return {};
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}

// The description names the picture file in `normal`. If either cannot be read the image is null,
// and `pageSize` is then 0 by 0.
QImage SwayProgram::pagePicture(const std::string& descriptionFile) const {
    const fs::path folder(skinFolder());
    const auto description = ReadSkinDescription(SkinFilePath(folder, descriptionFile));
    if (!description) return {};
    const auto picture = LoadSkinImage(SkinFilePath(folder, description->normal));
    return picture ? ToPageImage(*picture).convertToFormat(QImage::Format_RGB32) : QImage();
}

// An unknown control or unreadable description gives (0, 0), the same as a control in the page's
// corner; `controlCentre` tells the two apart.
QPoint SwayProgram::controlTopLeft(const std::string& descriptionFile, const std::string& control) const {
    const auto description = ReadSkinDescription(SkinFilePath(fs::path(skinFolder()), descriptionFile));
    if (description)
        for (const ControlLine& line : description->controls)
            if (line.name == control) return {line.x, line.y};
    return {};
}

std::optional<QPoint> SwayProgram::controlCentre(const std::string& descriptionFile, const std::string& control,
                                                 QPoint offset) const {
    const auto description = ReadSkinDescription(SkinFilePath(fs::path(skinFolder()), descriptionFile));
    if (!description) return std::nullopt;
    // Halves round down: x 10 and width 25 give 22. With the window's content corner as `offset`,
    // the result is a point on the output that a pointer can click.
    for (const ControlLine& line : description->controls)
        if (line.name == control) return offset + QPoint(line.x + line.w / 2, line.y + line.h / 2);
    return std::nullopt;
}

bool SwayProgram::controlAt(const std::string& descriptionFile, QPoint point) const {
    const auto description = ReadSkinDescription(SkinFilePath(fs::path(skinFolder()), descriptionFile));
    if (!description) return false;
    // The edges belong to the control: x 10 and width 20 cover 10 to 29.
    for (const ControlLine& line : description->controls)
        if (QRect(line.x, line.y, line.w, line.h).contains(point)) return true;
    return false;
}

}  // namespace varkel::testing
