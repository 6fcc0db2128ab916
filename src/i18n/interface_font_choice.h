// Which face the interface is drawn in. The language tables name a face
// (rows 3 and 4, and a private font file in row 2); the current table's
// names come first, then the system table's. Where none of them is
// installed the last resort is a face that carries the language's script.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/language_tables.h"

namespace varkel {

// The face that stands last when no named face is installed.
inline constexpr char kLastResortFace[] = "Arial Unicode MS";

struct InterfaceFontNames {
    std::string privateFontFile;  // row 2 of the current table: a file under Font/, or empty
    std::string wanted;           // row 3 of the current table
    // Row 4 of the current table, rows 3 and 4 of the system table.
    std::array<std::string, 3> alternatives;
};

InterfaceFontNames FontNamesOf(Language current, std::optional<Language> system);

struct InterfaceFontLookup {
    // Whether a face of exactly this name is installed.
    std::function<bool(std::string_view face)> installed;
    // Adds the private font file (row 2) for this process; true when added.
    std::function<bool(std::string_view file)> addPrivateFont;
    // The face used when nothing named is installed; asked only then.
    std::function<std::string()> lastResort = [] { return std::string(kLastResortFace); };
};

struct InterfaceFontChoice {
    std::string face;
    bool privateFontAdded = false;
    bool lastResort = false;  // nothing named was installed
};

// The wanted face when installed or brought by the private font file, else
// the first installed alternative, else the last resort.
InterfaceFontChoice ChooseInterfaceFont(const InterfaceFontNames& names, const InterfaceFontLookup& lookup);

}  // namespace varkel
