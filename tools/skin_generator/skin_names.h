// The default skin's pages: for each description file, the control names the
// program's windows look up on it. The generator lays out exactly these
// names; the skin test checks the written descriptions against them.
#pragma once

#include <string>
#include <vector>

namespace varkel::skinart {

struct PageNames {
    std::string file;                // description file name in skins/
    std::vector<std::string> names;  // every control the windows address
};

// One table per page, in the order the program opens them.
const std::vector<PageNames>& DefaultSkinPages();

// Images the windows load by file name rather than through a description.
const std::vector<std::string>& SeparateImageFiles();
// The eight slider thumbs every page loads.
const std::vector<std::string>& ThumbImageFiles();
// Tray icons, beside the program rather than in skins/.
const std::vector<std::string>& TrayIconFiles();

}  // namespace varkel::skinart
