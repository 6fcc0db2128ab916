#include "app/trace_setting.h"

#include <QString>

#include "profiles/settings_file.h"

namespace varkel::app {

TraceSetting::TraceSetting(device::DeviceLink& link, std::filesystem::path settingsFolder,
                           std::filesystem::path traceFolder, QObject* parent)
    : QObject(parent), link_(link), folder_(std::move(settingsFolder)), traceFolder_(std::move(traceFolder)) {
    // The settings file is replaced by a rename on every write, which a watch
    // on the file itself would lose; the folder sees every replacement.
    watcher_.addPath(QString::fromStdString(folder_.string()));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reload(); });
    reload();
}

TraceSetting::~TraceSetting() { link_.setTrace(nullptr); }

void TraceSetting::reload() {
    SettingsDocument settings;
    if (!settings.load(folder_ / kSettingsFileName)) return;
    const std::string mode = settings.value("Trace");
    if (mode == mode_) return;
    mode_ = mode;
    auto next = device::TraceFromSettings(settings, traceFolder_);
    link_.setTrace(next.get());
    trace_ = std::move(next);
}

}  // namespace varkel::app
