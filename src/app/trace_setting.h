// The raw report trace of the program, switched by key "Trace" of the
// settings file: read at start-up and again whenever the file changes, so
// an owner can turn it on while the program runs.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <filesystem>
#include <memory>
#include <string>

#include "device/device_link.h"
#include "device/report_trace.h"

namespace varkel::app {

class TraceSetting : public QObject {
    Q_OBJECT
public:
    // Reads the key from the settings file in `settingsFolder`; a trace to a
    // file goes to `traceFolder`.
    TraceSetting(device::DeviceLink& link, std::filesystem::path settingsFolder, std::filesystem::path traceFolder,
                 QObject* parent = nullptr);
    ~TraceSetting() override;

    // Reads the key and starts, changes or stops the trace to match.
    void reload();

private:
    device::DeviceLink& link_;
    std::filesystem::path folder_;
    std::filesystem::path traceFolder_;
    QFileSystemWatcher watcher_;
    std::unique_ptr<device::ReportTrace> trace_;
    std::string mode_;
};

}  // namespace varkel::app
