/*
 * Builds and drives the skin pages of the main window, and turns the name of a clicked main page
 * control into a command. buildMainWindow comes first: it frees earlier pages, makes the new ones
 * with redraws held, and leaves the caller to fill them and then call releaseRedraws. Later calls
 * work on whichever pages exist, since two content pages start out unbuilt and contentPage makes
 * them on demand. lastPage_ ties this together: it names the content page in front, which a late
 * build must not cover and which showPage changes. Profile values are read from the shared
 * ProfileSet at each refresh, never kept here.
 */
#include "app/main_pages.h"

#include <utility>

#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "pages/overlay_controls.h"
#include "skin/caption_colours.h"
#include "skin/image_file.h"
#include "skin/row_text.h"
#include "skin/skin_description.h"

namespace varkel::app {

namespace {

// Takes the place in Web1's text states where the text buttons have kButtonDown.
constexpr PackedColour kLinkGreen = 0x00C000;

// Main page controls that show a text in the button style.
constexpr std::array<std::string_view, 6> kTextButtons = {"Language", "Apply", "Reload", "Default Setting",
                                                          "Save",     "Load"};

// Captions from the language table, per page (control name, row).
constexpr std::pair<const char*, int> kMainCaptions[] = {
    {"Language", text::kLanguageName},        {"Default Setting", text::kDefault}, {"Apply", text::kSaveButton},          {"Save", text::kOut},
    {"Load", text::kIn},          {"Reload", text::kReset},          {"Performance Page", text::kPerformance}, {"Backlight Page", text::kBacklight},
    {"Assignment Page", text::kAssignment},
};
// Tooltips of the main page's controls that show only an icon (or a word
// too short to say what it does).
constexpr std::pair<const char*, int> kMainToolTips[] = {
    {"Create", text::kTipNewProfile}, {"Edit", text::kTipEditProfile},
    {"Load", text::kTipLoadProfile},  {"Save", text::kTipSaveProfile}, {"Help", text::kTipHelp},
    {"Min", text::kTipMinimise},      {"Exit", text::kTipClose},       {"Ok", text::kOk},
    {"Cancel", text::kCancel},
};
// A table row may serve several controls: kKeys6Key labels both "Key Std Mode" and its separate
// caption, and kSlow is used twice here and again on the backlight page. A changed translation
// therefore shows in all of them.
constexpr std::pair<const char*, int> kPerformanceCaptions[] = {
    {"Key Mode Caption", text::kNKeyRollover},      {"Key Std Mode Caption", text::kKeys6Key},      {"Key Game Mode Caption", text::kKeys30Key},
    {"Key Std Mode", text::kKeys6Key},          {"Key Game Mode", text::kKeys30Key},             {"Slow Caption", text::kSlow},
    {"Fast Caption", text::kFast},          {"Repeat Speed Slow Caption", text::kSlow}, {"Repeat Speed Fast Caption", text::kFast},
    {"Test Repeat Caption", text::kTestRepeatDelaySpeed},
};
constexpr std::pair<const char*, int> kBacklightCaptions[] = {
    {"Basic Color Caption", text::kBasicColor},     {"Backlight Effect Caption", text::kBacklightEffect}, {"Brightness Caption", text::kBrightness},
    {"Brightness Dark Caption", text::kDim}, {"Brightness Light Caption", text::kBright}, {"Speed Caption", text::kSpeed},
    {"Speed Slow Caption", text::kSlow},       {"Speed Fast Caption", text::kFast},        {"Color Preview Caption", text::kPreview},
};
constexpr std::pair<const char*, int> kAssignmentCaptions[] = {
    {"Macro Button Caption", text::kKeySetting},
    {"G Mode On Caption", text::kOn},
    {"G Mode Off Caption", text::kOff},
    {"G Mode Function Caption", text::kGModeFunction},
    {"G Mode Option Dis Alt_Tab Caption", text::kDisableAltTab},
    {"G Mode Option Dis Alt_F4 Caption", text::kDisableAltF4},
    {"G Mode Option Dis Shift_Tab Caption", text::kDisableShiftTab},
    {"G Mode Option Dis win Caption", text::kDisableWindowsKeyMenu},
    {"G Mode Option Swap Macro Caption", text::kExchangeKeysP1F1},
    {"G Mode Option Swap WASD Caption", text::kExchangeKeysWasdArrows},
    {"G Mode On", text::kOn},
    {"G Mode Off", text::kOff},
};

// Joins a stem and a number without padding or a space, so ("MacroLabel", 3) gives "MacroLabel3".
std::string Numbered(const char* stem, int number) { return stem + std::to_string(number); }

}  // namespace

// The tables are searched in a fixed order and the first match wins. "Save" is in both
// kFileCommands and kWindowCommands, so it comes back as FileCommand with index 2 and not as a
// window command. The returned name is a view of the table's own text, so it stays valid after the
// caller's string is gone. An unknown name gives kind None and index -1.
MainPageCommand MainPageCommandOf(std::string_view name) {
    if (int i = IndexOfControlName(kPageTabs, name); i >= 0) return {MainPageCommand::ShowPage, i, kPageTabs[i]};
    // A tab and its area give the same page index, so "Backlight Page" and "Backlight Page Ext"
    // both lead to page 1; only the returned name differs.
    if (int i = IndexOfControlName(kPageTabAreas, name); i >= 0)
        return {MainPageCommand::ShowPage, i, kPageTabAreas[i]};
    if (int i = IndexOfControlName(kProfileButtons, name); i >= 0)
        return {MainPageCommand::SelectProfile, i, kProfileButtons[i]};
    if (int i = IndexOfControlName(kFileCommands, name); i >= 0)
        return {MainPageCommand::FileCommand, i, kFileCommands[i]};
    if (int i = IndexOfControlName(kWindowCommands, name); i >= 0)
        return {MainPageCommand::WindowCommand, i, kWindowCommands[i]};
    return {};
}

// Keeps references only, so the owner, the profiles and the texts must outlive this object. No
// page exists until buildMainWindow runs.
MainPages::MainPages(QWidget& owner, ProfileSet& profiles, const Localisation& texts)
    : owner_(owner), profiles_(profiles), texts_(texts) {}

MainPages::~MainPages() { freeAllPages(); }

// Never builds a page. Refreshes and captions go through here so that updating values does not
// create pages nobody has opened. An index out of range, such as -1, gives null.
SkinPage* MainPages::builtContentPage(int index) const {
    return index >= 0 && index < static_cast<int>(content_.size()) ? content_[index].get() : nullptr;
}

SkinPage* MainPages::contentPage(int index) {
    if (index < 0 || index >= static_cast<int>(content_.size())) return nullptr;
    if (content_[index] || !main_) return content_[index].get();
    content_[index] = createContentPage(index);
    // The entry stays null after a failed build, so the next request tries again.
    if (!content_[index]) return nullptr;
    // A new page lies on top of its siblings: the page in front stays there
    // until a page switch brings this one forward.
    if (index != lastPage_)
        if (SkinPage* front = builtContentPage(lastPage_)) front->BringSkinPageToFront();
    // The page is already stored in content_, so a handler that asks for it by index gets this
    // page instead of starting a second build. The page made by buildMainWindow does not pass
    // through here; its caller sets that one up.
    if (pageBuilt_) pageBuilt_(index, *content_[index]);
    return content_[index].get();
}

// Uses the folder, font, click handler and position saved by buildMainWindow, which must be set
// before the first call. The click handler is copied into the page's own callback along with the
// index, so the receiver can tell which page was clicked.
std::unique_ptr<SkinPage> MainPages::createContentPage(int index) {
    return SkinPage::CreateSkinPage(
        skinFolder_, QString::fromLatin1(kContentPageFiles[index]), &owner_,
        [onPageClick = onPageClick_, index](SkinPage& page, SkinControl* control) {
            if (onPageClick) onPageClick(index, page, control);
        },
        contentPlace_.x(), contentPlace_.y(), font_);
}

// Handlers registered for built and shown pages are left in place, so they also serve the pages of
// a later buildMainWindow.
void MainPages::freeAllPages() {
    DestroySkinPage(keyboard_);
    for (auto& page : content_) DestroySkinPage(page);
    DestroySkinPage(main_);
}

bool MainPages::buildMainWindow(const QString& skinFolder, const SkinPageFont& font, SkinClickHandler onMainClick,
                                PageClickHandler onPageClick) {
    freeAllPages();
    skinFolder_ = skinFolder;
    font_ = font;
    // The parameter is empty after this move, so the page callbacks below must copy the member
    // instead.
    onPageClick_ = std::move(onPageClick);
    lastPage_ = kBacklightPage;
    main_ = SkinPage::CreateSkinPage(skinFolder, QString::fromLatin1(kMainPageFile), &owner_, std::move(onMainClick), 0,
                                  0, font);
    bool contentPagesExist = false;
    if (main_) {
        // The pages are drawn once, when the window is set up (see
        // releaseRedraws), not at each step of setting them up.
        main_->HoldRedraws();
        main_->FitOwnerToSkin({}, kWhite);
        if (const SkinControl* place = main_->FindSkinControl("Page Pos")) {
            // Saved before any content page is created, because createContentPage places the page
            // here, now and on later demand.
            contentPlace_ = QPoint(place->main.rect.left, place->main.rect.top);
            // Only the page in front is built now; the others are read when
            // first shown, but a skin that lacks one is found out at once.
            const std::filesystem::path folder(skinFolder.toStdString());
            contentPagesExist = true;
            // Stops reading at the first description that is missing; the result then makes the
            // whole build fail.
            for (const char* file : kContentPageFiles)
                contentPagesExist = contentPagesExist && ReadSkinDescription(SkinFilePath(folder, file)).has_value();
            if (contentPagesExist) content_[lastPage_] = createContentPage(lastPage_);
            if (content_[lastPage_]) content_[lastPage_]->HoldRedraws();
            main_->SetControlVisible("Page Pos", false);
        }
        if (const SkinControl* place = main_->FindSkinControl("Keyboard Pos")) {
            keyboard_ = SkinPage::CreateSkinPage(
                skinFolder, QString::fromLatin1(kKeyboardPageFile), &owner_,
                [onPageClick = onPageClick_](SkinPage& page, SkinControl* control) {
                    if (onPageClick) onPageClick(kKeyboardPage, page, control);
                },
                place->main.rect.left, place->main.rect.top, font);
            if (keyboard_) keyboard_->HoldRedraws();
            main_->SetControlVisible("Keyboard Pos", false);
        }
    }
    // Must come before setUpMainPage, which uses main_ without a check. A main page without "Page
    // Pos" or "Keyboard Pos" fails here too, since the pages placed there were never made.
    if (!main_ || !keyboard_ || !contentPagesExist || !content_[lastPage_]) return false;
    setUpMainPage({});
    return true;
}

void MainPages::releaseRedraws() {
    if (main_) main_->ReleaseRedraws();
    if (keyboard_) keyboard_->ReleaseRedraws();
    for (const auto& page : content_)
        if (page) page->ReleaseRedraws();
}

void MainPages::setPageFont(const QString& face) {
    // Saved as well as applied, so that content pages built later start with the new face.
    font_.name = face;
    // The keyboard page draws no text.
    if (main_) main_->SetSkinPageFont(face);
    for (const auto& page : content_)
        if (page) page->SetSkinPageFont(face);
}

// Needs main_ to exist. It is called with an empty web text; the real one arrives through
// applyCaptions.
void MainPages::setUpMainPage(const QString& web) {
    SkinPage& page = *main_;
    page.SetControlTextStates("Version", {}, {10, 0, kGrey}, {10, 0, kGrey}, {10, 0, kGrey}, {.align = TextAlign::Right, .label = true});
    page.SetControlTextStates("Firmware Version", {}, {9, 0, kGrey}, {9, 0, kGrey}, {9, 0, kGrey}, {.align = TextAlign::Right, .label = true});
    for (std::string_view name : kProfileNameLabels) {
        page.SetControlEnabled(name, false);
        page.MarkControlLabel(name);
    }
    page.MakeCheckControls(kProfileButtons, 0);
    page.MakeCheckControls(kPageTabs, 1);
    page.MakeCheckControls(kPageTabAreas, 2);
    // Pairs tab and area by position, in both directions. The two arrays must keep the same order,
    // as showPage also uses one index for both.
    for (std::size_t i = 0; i < kPageTabs.size(); ++i) {
        page.AttachControlLabel(kPageTabs[i], kPageTabAreas[i], true);
        page.AttachControlLabel(kPageTabAreas[i], kPageTabs[i], true);
    }
    for (std::string_view name : kTextButtons)
        page.SetControlTextStates(name, {}, {10, kFontBold, kGrey}, {10, kFontBold, kLightGrey}, {10, kFontBold, kButtonDown}, {.align = TextAlign::Centre});
    for (std::string_view name : kProfileButtons)
        page.SetControlTextStates(name, {}, {10, kFontBold, kGrey}, {10, kFontBold, kLightGrey}, {10, kFontBold, kButtonDown}, {.align = TextAlign::Centre});
    page.SetControlTextStates("Web1", web, {9, 0, kGrey}, {9, 0, kLightGrey}, {9, 0, kLinkGreen});
}

QString MainPages::text(int row) const { return RowText(texts_, row); }

void MainPages::applyPageCaptions(SkinPage* page, std::span<const std::pair<const char*, int>> rows) {
    if (!page) return;
    for (const auto& [name, row] : rows) page->SetControlCaption(name, text(row));
}

void MainPages::applyCaptions(const QString& version, const QString& web) {
    if (main_) {
        main_->SetControlCaption("Version", version);
        applyPageCaptions(main_.get(), kMainCaptions);
        for (const auto& [name, row] : kMainToolTips) main_->SetControlToolTip(name, text(row));
        main_->SetControlCaption("Web1", web);
        // Indexes start at 0 but the shown numbers at 1: profile index 0 gets the heading text
        // followed by "1".
        for (int i = 0; i < static_cast<int>(kProfileButtons.size()); ++i)
            main_->SetControlCaption(kProfileButtons[i], text(text::kProfileHeading) + QString::number(i + 1));
        main_->RedrawSkinPage();
    }
    // Unbuilt pages are skipped here and need applyContentCaptions once they are built.
    for (int i = 0; i < static_cast<int>(content_.size()); ++i) applyContentCaptions(i);
}

void MainPages::applyContentCaptions(int index) {
    SkinPage* page = builtContentPage(index);
    if (!page) return;
    if (index == kPerformancePage) {
        applyPageCaptions(page, kPerformanceCaptions);
    } else if (index == kBacklightPage) {
        // The control names count from 1, hence the loop bounds. "LightEffect1" shows "L1", a
        // fixed text that is the same in every language.
        for (int i = 1; i <= 4; ++i) page->SetControlCaption(Numbered("LightEffect", i), QStringLiteral("L%1").arg(i));
        applyPageCaptions(page, kBacklightCaptions);
        for (int i = 1; i <= 2; ++i)
            page->SetControlCaption(Numbered("Basic Color A", i) + " Caption", text(text::kArea) + QString::number(i));
    } else if (index == kAssignmentPage) {
        for (int i = 1; i <= 4; ++i) page->SetControlCaption(Numbered("MacroLabel", i), QStringLiteral("P%1").arg(i));
        applyPageCaptions(page, kAssignmentCaptions);
    }
    page->RedrawSkinPage();
}

// The version is not stored, so it has to be given again after the window is rebuilt.
void MainPages::showFirmwareVersion(const QString& version) {
    if (main_) main_->SetControlCaption("Firmware Version", version);
}

void MainPages::showPage(int index) {
    pages::hideOverlayControls(owner_);
    // contentPage builds the page if needed and rejects an index out of range, which also protects
    // the table lookups below.
    if (!main_ || !contentPage(index)) return;
    main_->SetControlChecked(kPageTabs[index], true);
    main_->SetControlChecked(kPageTabAreas[index], true);
    content_[index]->BringSkinPageToFront();
    // Set before the handlers run, so that one calling lastPage() sees the new page.
    lastPage_ = index;
    for (const auto& handler : pageShownHandlers_) handler(index);
}

void MainPages::selectEditedProfile(int index) {
    // The main page is tested first, so without a window the edited profile is not changed. When
    // ShowProfile refuses the index, nothing is redrawn.
    if (!main_ || !profiles_.ShowProfile(index)) return;
    refreshAllPages();
}

void MainPages::refreshAllPages() {
    const ProfileRecord& edited = profiles_.edited();
    if (main_) {
        main_->SetControlChecked(kProfileButtons[profiles_.editedProfile()], true);
        // Names of all profiles are rewritten, not just the edited one's. kProfileCount must not
        // exceed the five entries of kProfileNameLabels.
        for (int i = 0; i < kProfileCount; ++i)
            main_->SetControlCaption(kProfileNameLabels[i],
                                     QString::fromStdU16String(profiles_.profile(i).name.text()));
    }
    // Only 0 selects "Key Std Mode"; any other stored value shows as "Key Game Mode". The game
    // mode below is treated the same way, with 0 as off.
    if (SkinPage* page = builtContentPage(kPerformancePage))
        page->SetControlChecked(edited.settings.block.rolloverMode == 0 ? "Key Std Mode" : "Key Game Mode", true);
    if (SkinPage* page = builtContentPage(kAssignmentPage))
        page->SetControlChecked(edited.settings.block.gameMode == 0 ? "G Mode Off" : "G Mode On", true);
}

void MainPages::resetAllPagesMouse() {
    if (main_) main_->ResetSkinPageMouse();
    if (keyboard_) keyboard_->ResetSkinPageMouse();
    for (const auto& page : content_)
        if (page) page->ResetSkinPageMouse();
}

}  // namespace varkel::app
