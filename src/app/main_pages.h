// The five skin pages of the main window: the main page with the profile
// buttons, page tabs and window commands; three content pages stacked at the
// main page's "Page Pos" (performance, backlight, assignment), one in front
// at a time; and the keyboard page at "Keyboard Pos". Builds them, switches
// the content page, selects the edited profile, writes the captions of the
// current language and redraws the pages from the profiles.
//
// A content page that is not in front when the window opens is built the
// first time it is asked for, so that it costs nothing before the window's
// first frame; the page-built handlers then set it up and fill it with the
// values of that moment.
#pragma once

#include "profiles/profile_set.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "skin/skin_page.h"

namespace varkel {
class Localisation;
}

namespace varkel::app {

inline constexpr char kMainPageFile[] = "skin_config.ini";
inline constexpr char kKeyboardPageFile[] = "skin_keyboard.ini";
inline constexpr std::array<const char*, 3> kContentPageFiles = {"skin_performance.ini", "skin_backlight.ini",
                                                                 "skin_assignment.ini"};
constexpr int kPerformancePage = 0;
constexpr int kBacklightPage = 1;
constexpr int kAssignmentPage = 2;

// Control names of the main page, in the order a click is looked up.
inline constexpr std::array<std::string_view, 3> kPageTabs = {"Performance Page", "Backlight Page",
                                                              "Assignment Page"};
inline constexpr std::array<std::string_view, 3> kPageTabAreas = {"Performance Page Ext", "Backlight Page Ext",
                                                                  "Assignment Page Ext"};
inline constexpr std::array<std::string_view, 5> kProfileButtons = {"Profile1", "Profile2", "Profile3", "Profile4",
                                                                    "Profile5"};
inline constexpr std::array<std::string_view, 5> kProfileNameLabels = {
    "Profile 1 name", "Profile 2 name", "Profile 3 name", "Profile 4 name", "Profile 5 name"};
inline constexpr std::array<std::string_view, 5> kFileCommands = {"Create", "Load", "Save", "Edit", "Reset"};
inline constexpr std::array<std::string_view, 13> kWindowCommands = {
    "Min",  "Exit",     "Ok",       "Apply",           "Cancel", "Help",         "Web1",
    "Page Pos", "Language", "Default Setting", "Save",   "Reload", "Keyboard Pos"};

// What a click on the main page asks for.
struct MainPageCommand {
    enum Kind { None, ShowPage, SelectProfile, FileCommand, WindowCommand } kind = None;
    int index = -1;         // page, profile, or index into its command table
    std::string_view name;  // the command's control name
};
MainPageCommand MainPageCommandOf(std::string_view controlName);

// The click handler of the content pages and the keyboard page.
using PageClickHandler = std::function<void(int page, SkinPage& skin, SkinControl* control)>;
constexpr int kKeyboardPage = 3;

class MainPages {
public:
    MainPages(QWidget& owner, ProfileSet& profiles, const Localisation& texts);
    ~MainPages();

    // Builds the main page, the content page in front and the keyboard page
    // from `skinFolder`; true only when every page's description exists.
    bool buildMainWindow(const QString& skinFolder, const SkinPageFont& font, SkinClickHandler onMainClick,
                         PageClickHandler onPageClick);
    // Draws the pages built by buildMainWindow, once they are set up.
    void releaseRedraws();
    void freeAllPages();

    SkinPage* mainPage() const { return main_.get(); }
    // Content page `index` (0 to 2), built now if it has not been yet; null
    // before the window is built or when the page cannot be read.
    SkinPage* contentPage(int index);
    // Content page `index` when it has been built, else null.
    SkinPage* builtContentPage(int index) const;
    SkinPage* keyboardPage() const { return keyboard_.get(); }
    // Runs after a content page is built later than the window: the handler
    // sets the page up, gives it its captions and its values.
    void setPageBuiltHandler(std::function<void(int index, SkinPage& page)> handler) {
        pageBuilt_ = std::move(handler);
    }
    // The face of the pages with text, and of the pages built from now on.
    void setPageFont(const QString& face);

    // Hides the overlay controls of the window, then brings content page
    // `index` (0 to 2) to the front and tells the page-shown handlers, which
    // lay that page's overlay controls and set up what depends on the page.
    void showPage(int index);
    void addPageShownHandler(std::function<void(int index)> handler) {
        pageShownHandlers_.push_back(std::move(handler));
    }
    int lastPage() const { return lastPage_; }
    // For 0 <= index < 5 and an existing main page: the edited profile
    // becomes `index` and the pages are redrawn.
    void selectEditedProfile(int index);
    // Redraws the pages from the edited profile.
    void refreshAllPages();
    // The captions of the current language on content page `index`, if built.
    void applyContentCaptions(int index);
    void resetAllPagesMouse();
    // The captions of the current language. `version` is the program's
    // version text, `web` the web address of the settings.
    void applyCaptions(const QString& version, const QString& web);
    // The keyboard's firmware version on the main page (empty: none).
    void showFirmwareVersion(const QString& version);

private:
    void setUpMainPage(const QString& web);
    void applyPageCaptions(SkinPage* page, std::span<const std::pair<const char*, int>> rows);
    QString text(int row) const;

    std::unique_ptr<SkinPage> createContentPage(int index);

    QWidget& owner_;
    ProfileSet& profiles_;
    const Localisation& texts_;
    std::unique_ptr<SkinPage> main_;
    std::array<std::unique_ptr<SkinPage>, 3> content_;
    std::unique_ptr<SkinPage> keyboard_;
    int lastPage_ = kBacklightPage;
    std::vector<std::function<void(int index)>> pageShownHandlers_;
    std::function<void(int index, SkinPage& page)> pageBuilt_;
    // What building a content page later needs.
    QString skinFolder_;
    SkinPageFont font_;
    PageClickHandler onPageClick_;
    QPoint contentPlace_;
};

}  // namespace varkel::app
