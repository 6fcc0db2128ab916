// The main window: borderless, drawn entirely by skin pages, hidden most of
// the time while the program lives in the notification area. Shows and hides
// itself, hides to the tray when closed (unless the program is exiting),
// follows the keyboard's connection, carries out the main page's commands,
// and opens when the keyboard's window key asks for it.
#pragma once

#include "profiles/profile_set.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "app/interface_font.h"
#include "app/main_pages.h"
#include "app/tray_icon.h"
#include "app/tray_presence.h"
#include "keys/assign_function.h"

namespace varkel {
struct FileWriteFailure;
class KeyCaptureDialog;
class MacroWindow;
class SkinMessageBox;
struct FunctionEntry;
namespace lighting {
class LightingPages;
}
class AssignmentMenu;
class TextDialog;
namespace pages {
class AssignmentPage;
class PerformancePage;
}  // namespace pages
namespace device {
struct JobResult;
}
}  // namespace varkel

namespace varkel::app {

struct ProgramCore;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(ProgramCore& core, const QString& programFolder);
    ~MainWindow() override;

    // Builds the skin pages and applies the captions; false when a page is
    // missing (the caller shows "No Skin Files!!" and quits).
    bool buildMainWindow();
    // The tray, the connection signals and the disconnected state; after a
    // successful build. Without a tray available the icon itself is made
    // once the event loop runs, after the window has shown.
    void startTray(bool trayAvailable);

    // The end of start-up: without a tray the window is the program's only
    // face, so it opens even with no keyboard, unless started with "Hide".
    void showAtStart();
    // Opens the window (show) or only prepares it; the window never opens
    // while no keyboard is connected. Runs as a job of the keyboard link.
    void ShowMainWindow(bool show, bool reload);
    // Ends the program through the window's close.
    void exitProgram();

    // Whether the desktop gives the window a minimised state (sway does
    // not); found at start, replaceable for tests.
    void setMinimiseOffered(bool offered);
    void setFirstShow(bool firstShow) { firstShow_ = firstShow; }
    void setReady(bool ready) { ready_ = ready; }
    bool exiting() const { return exiting_; }
    bool mainWindowBuilt() const { return mainWindowBuilt_; }

    MainPages& pages() { return pages_; }
    TrayIcon* tray() const { return tray_.get(); }
    // The macro window, the key-capture dialog (shortcut and repeated key),
    // the message box, the text dialog and the assignment menu: each built
    // on first use (null before the window is built).
    MacroWindow* macroWindow();
    KeyCaptureDialog* keyCaptureDialog();
    SkinMessageBox* hint();
    TextDialog* textDialog();
    AssignmentMenu* assignmentMenu();
    // Fills in the working record of an assignment menu entry that needs a
    // form of its own (HotKey, KeyboardRepeat, MacroManagement,
    // MacroSelect); true when it ended with OK.
    bool runRecordDialog(const FunctionEntry& entry, FunctionRecord& working);

    // "Load" after its file dialog: the profile in `file` becomes the edited
    // one; a file that is no profile changes nothing, and the window says why.
    void importProfileFile(const QString& file);
    // What a click on a main page control does.
    void onMainPageClick(SkinControl* control);
    // What a click on a content page or the keyboard page does.
    void onPageClick(int page, SkinControl* control);
    lighting::LightingPages& lighting() { return *lighting_; }
    void refreshAllPages();
    // The language menu's choice: tables, font, captions, the setting.
    void SwitchLanguage(int tag);
    // Picks the interface font of the current language and gives it to the
    // window and its skin pages.
    void ApplyLanguageFont();
    const InterfaceFont& interfaceFont() const { return interfaceFont_; }

    pages::PerformancePage* performancePage() const { return performance_.get(); }
    pages::AssignmentPage* assignmentPage() const { return assignment_.get(); }

Q_SIGNALS:
    // The window closed for good: the program ends.
    void exitFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What ShowMainWindow does, decided when its command starts.
    struct ShowPlan;
    ShowPlan planShow(bool show, bool reload);
    void showMainWindowNow(const ShowPlan& plan, device::JobResult asked);
    // Ends the dialogs, menus and the macro window opened from this window.
    void closeOwnedWindows();
    void updateConnectionState(bool present, const QString& firmwareVersion);
    void updateTrayHint();
    // The tray menu's profile entries: names in the current language, the
    // current profile checked.
    void updateTrayProfiles();
    void selectProfileFromTray(int index);
    void makeTrayIcon();
    void onKeyboardFound();
    void onKeyboardConnected();
    // Shows, raises and activates the window, inside the screen it is on.
    void openOnScreen();
    void applyCaptions();
    // The minimise button's tooltip: whether it can minimise, or hide to
    // the tray, or neither here.
    void updateMinimiseTip();
    void setWindowFontFamily(const QString& face);
    void runWindowCommand(std::string_view name);
    void runFileCommand(std::string_view name);
    void loadProfileFile();
    void saveProfileFile();
    void resetToFactory();
    void reloadProfiles();
    void openWebAddress();
    // Says a failure in the message box: at once, or after the message shown
    // now. The same message twice in a row is said once.
    void tellFailure(const QString& message, const QString& note);
    void showFailures();
    // Files that could not be saved are said together, one message for all
    // that failed for the same reason since the last one was shown.
    void onWriteFailure(const FileWriteFailure& failure);
    void tellWriteFailures();
    void setUpContentPages();
    bool assignToSlot(const FunctionEntry& entry, int slot);
    void editProfileNameAndProgram(bool fill);
    void traceNote(const QString& line);
    void onTrayAvailableChanged(bool available);
    QString text(int row) const;

    ProgramCore& core_;
    QString programFolder_;
    InterfaceFont interfaceFont_;
    MainPages pages_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<TrayPresence> trayPresence_;
    std::unique_ptr<SkinMessageBox> hint_;
    std::unique_ptr<lighting::LightingPages> lighting_;
    std::unique_ptr<MacroWindow> macroWindow_;
    std::unique_ptr<KeyCaptureDialog> keyCaptureDialog_;
    std::unique_ptr<pages::PerformancePage> performance_;
    std::unique_ptr<pages::AssignmentPage> assignment_;
    std::unique_ptr<AssignmentMenu> assignmentMenu_;
    std::unique_ptr<TextDialog> textDialog_;
    AssignmentDialogs dialogs_;
    bool exiting_ = false;
    bool exitQueued_ = false;
    bool ready_ = false;
    bool firstShow_ = true;
    // The profile files were read at start and nothing has changed them
    // since: the first show need not read them again.
    bool profilesFromStart_ = false;
    // The keyboard went while the window was open: the profiles and the
    // page stay as they were until the window is shown again.
    bool keepEditsUntilShown_ = false;
    bool mainWindowBuilt_ = false;
    bool trayAvailable_ = false;
    bool minimiseOffered_ = true;
    KeyboardState keyboardState_ = KeyboardState::Absent;
    std::vector<std::pair<QString, QString>> failures_;  // message and note, to be shown
    struct UnsavedFile {
        QString name;
        QString reason;
        bool kept = false;
    };
    std::vector<UnsavedFile> unsaved_;  // write failures not said yet
    bool showingFailures_ = false;
    QString firmwareVersion_;
};

}  // namespace varkel::app
