// The system's font configuration, read ahead of its first use.
#pragma once

namespace varkel::platform {

// Starts reading fontconfig's configuration (its configuration files and
// font lists) on a worker thread. The first caption or line edit needs it,
// and reading it takes a start some 6 ms; begun before Qt starts up, it is
// done while Qt loads, and Qt's font database takes it as it finds it. A
// use that comes first simply reads it itself. Call once, early in main.
void ReadFontConfigurationAhead();

}  // namespace varkel::platform
