/*
 * Picks the face the interface is drawn in. With a language table loaded, choose gives
 * ChooseInterfaceFont three callbacks: whether a face is installed, how to add a private font
 * file, and a last resort that asks the system for a face covering the script. Without a table it
 * takes the application's own font. The id of an added private font stays in privateFontId_ until
 * the next choice or the destructor removes it.
 */
#include "app/interface_font.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

#include "platform/fonts/script_face.h"
#include "skin/row_text.h"

namespace varkel::app {

namespace {


QFontDatabase::WritingSystem WritingSystemOf(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return QFontDatabase::SimplifiedChinese;
        case Language::TraditionalChinese: return QFontDatabase::TraditionalChinese;
        case Language::English: break;
    }
    return QFontDatabase::Latin;
}

const char* FontconfigLanguageOf(Language language) {
    switch (language) {
        case Language::SimplifiedChinese: return "zh-cn";
        case Language::TraditionalChinese: return "zh-tw";
        case Language::English: break;
    }
    return "en";
}

}  // namespace

std::string SystemFaceForLanguage(Language language) {
    const QFontDatabase::WritingSystem script = WritingSystemOf(language);
    const QString preferred = QString::fromStdString(platform::PreferredFaceForLanguage(FontconfigLanguageOf(language)));
    // Fontconfig can answer with a substitute that lacks the script, so its face counts only when
    // Qt lists the script for it.
    if (!preferred.isEmpty() && QFontDatabase::writingSystems(preferred).contains(script))
        return preferred.toStdString();
    // An empty result makes the last resort in choose fall back to kLastResortFace.
    const QStringList supporting = QFontDatabase::families(script);
    return supporting.isEmpty() ? std::string() : supporting.front().toStdString();
}

InterfaceFont::InterfaceFont(QString filesFolder)
    : systemFace(SystemFaceForLanguage), filesFolder_(std::move(filesFolder)) {}

InterfaceFont::~InterfaceFont() { removePrivateFont(); }

void InterfaceFont::removePrivateFont() {
    if (privateFontId_ < 0) return;
    QFontDatabase::removeApplicationFont(privateFontId_);
    privateFontId_ = -1;
}

QString InterfaceFont::choose(const Localisation& texts) {
    if (!texts.current()) {
        removePrivateFont();
        face_ = QGuiApplication::font().family();
        return face_;
    }
    return choose(FontNamesOf(*texts.current(), texts.system()), *texts.current());
}

QString InterfaceFont::choose(const InterfaceFontNames& names, Language language) {
    // Must run before the family list is read below, or the old private face would count as
    // installed. Its id would also be overwritten, and the font could no longer be removed.
    removePrivateFont();

    InterfaceFontLookup query;
    QSet<QString> families;
    if (installed) {
        query.installed = installed;
    } else {
        const QStringList list = QFontDatabase::families();
        families = QSet<QString>(list.begin(), list.end());
        query.installed = [&families](std::string_view face) { return families.contains(Utf8Text(face)); };
    }
    query.addPrivateFont = [this](std::string_view file) {
        const QString path = filesFolder_ + QLatin1String(kPrivateFontFolder) + Utf8Text(file);
        // Only a file of the folder itself: the name comes from a table.
        if (file.find('/') != std::string_view::npos || !QFileInfo(path).isFile()) return false;
        // Qt returns -1 on failure, the same value that stands for no private font.
        privateFontId_ = QFontDatabase::addApplicationFont(path);
        return privateFontId_ >= 0;
    };
    query.lastResort = [this, language] {
        const std::string face = systemFace ? systemFace(language) : std::string();
        return face.empty() ? std::string(kLastResortFace) : face;
    };
    face_ = Utf8Text(ChooseInterfaceFont(names, query).face);
    return face_;
}

}  // namespace varkel::app
