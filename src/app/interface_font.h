// The program's interface font: chosen from the language tables among the
// installed faces, or from a private font file under Font/ in the program's
// read-only folder, or, where none of the named faces is installed, the face
// the system prefers for the language (so Chinese captions get a font with
// their glyphs).
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include "i18n/interface_font_choice.h"
#include "i18n/language_tables.h"

namespace varkel::app {

inline constexpr char kPrivateFontFolder[] = "Font/";

class InterfaceFont {
public:
    // `filesFolder` (with trailing separator) holds the Font/ folder.
    explicit InterfaceFont(QString filesFolder);
    // Removes a private font that was added.
    ~InterfaceFont();
    InterfaceFont(const InterfaceFont&) = delete;
    InterfaceFont& operator=(const InterfaceFont&) = delete;

    // Removes a private font added earlier, then picks the face for the
    // current and system tables.
    QString choose(const Localisation& texts);
    QString choose(const InterfaceFontNames& names, Language language);
    void removePrivateFont();

    const QString& face() const { return face_; }
    bool privateFontAdded() const { return privateFontId_ >= 0; }
    // The font database's id of the private font, -1 when none is added.
    int privateFontId() const { return privateFontId_; }
    // Whether a face is installed, and the face the system prefers for a
    // language: the system's font database unless replaced (tests give a
    // stand-in list of installed faces).
    std::function<bool(std::string_view face)> installed;
    std::function<std::string(Language)> systemFace;

private:
    QString filesFolder_;
    int privateFontId_ = -1;
    QString face_;
};

// The face fontconfig prefers for the table's script, when Qt has it; else
// the first installed face that supports the script; else empty.
std::string SystemFaceForLanguage(Language language);

}  // namespace varkel::app
