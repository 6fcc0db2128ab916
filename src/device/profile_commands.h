// The keyboard sequences the program carries out on the profiles, one
// command each: apply, switch, reset, reload, read again, and the commits
// when the window goes. The main window, the key actions, the game profiles,
// varkelctl and the D-Bus service all come here; none of them composes a
// sequence of its own.
//
// Contract:
// - Every command is one job of the link (DeviceLink::runJob). Asked for
//   while another job runs, it waits its turn and works on the profiles as
//   they are when it starts (the shown profile of that moment, the current
//   profile of that moment). Called from inside a job, it runs at once as
//   part of that job.
// - A command that ends in keyboard commands returns a JobResult: Done when
//   every command was acknowledged, Failed with the first result that was
//   not, Queued when it waits behind a running job (its outcome is then only
//   traced). The caller must look at it.
// - The profile state changes only through ProfileSet's operations, and the
//   files only through the store (nullptr: nothing is saved, for a tool that
//   must leave the program's files alone).
// - pagesRefreshRequested() follows every command that changed what the
//   window shows; resetStarting() comes inside the reset's job, before the
//   shown profile changes, so that what edits it can let go first.
#pragma once

#include <QObject>

#include <functional>

#include "device/device_link.h"
#include "profiles/profile_set.h"

namespace varkel {
class ProfileStore;
}

namespace varkel::device {

class ProfileSync;

class ProfileCommands : public QObject {
    Q_OBJECT
public:
    ProfileCommands(DeviceLink& link, ProfileSync& sync, ProfileSet& profiles, ProfileStore* store,
                    QObject* parent = nullptr);

    // OK, Apply and Save: the shown profile becomes the user's choice and the
    // current profile (saved as CurrentProfile), every edit is applied and
    // the five files saved, and the profile is written (every area with
    // `force`, else those that differ).
    [[nodiscard]] JobResult Apply(bool force = false);
    // A profile key, a game, a command from outside: profile `index` (0 to 4)
    // becomes current (saved as CurrentProfile) and shown, and the keyboard
    // gets it as stored. The user's choice and the user's edits stay, and no
    // profile file changes. Failed with Refused for another index.
    [[nodiscard]] JobResult SwitchProfile(int index);
    // The tray's profile entries and a script's choice: a switch to profile
    // `index` that also becomes the user's choice. No edit is applied and no
    // profile file changes.
    [[nodiscard]] JobResult SelectProfile(int index);
    // A profile key: cycle (+1 past the last back to the first), up or down
    // from the profile current when the job starts; up from the last and
    // down from the first do nothing.
    enum class Step { Cycle, Up, Down };
    [[nodiscard]] JobResult StepProfile(Step step);
    // "Default Setting", after the user confirmed: the shown profile gets its
    // factory contents (saved; the other profiles keep theirs), the keyboard
    // is reset, and the profile is written with every area and made current.
    [[nodiscard]] JobResult ResetShownProfile();
    // The keyboard alone back to its factory contents, read back: it holds
    // none of the profiles afterwards, and no profile changes.
    [[nodiscard]] JobResult FactoryReset();
    // "Reload": the five files are read again (edits not applied go), the
    // preview is committed, and the keyboard asked for its state (when one
    // is there: Done without it).
    [[nodiscard]] JobResult Reload();
    // A change from outside the window to the current profile (a script
    // setting its lighting): made in the profile as stored and as shown,
    // saved, and written. `change` runs inside the job, on each copy; what
    // it returns false for is left as it was and Refused returned.
    [[nodiscard]] JobResult ChangeCurrentProfile(std::function<bool(ProfileRecord&)> change);
    // The same for profile `index` (0 to 4), which is written only when it
    // is the current one then (an import into it from outside).
    [[nodiscard]] JobResult ChangeProfile(int index, std::function<bool(ProfileRecord&)> change);
    // The keyboard's three areas as they are now, read into `into`; no
    // profile and not the program's image of the keyboard change.
    [[nodiscard]] JobResult ReadMemoryImage(DeviceImage& into);
    // Asks the keyboard for its state (command 0x01); the answer reaches the
    // profile the keyboard holds.
    [[nodiscard]] JobResult ReadStateAgain();
    // Reads the keyboard's whole memory image and takes it into the profile
    // the keyboard holds (written back where the program's copy is needed).
    [[nodiscard]] JobResult ReadKeyboard();
    // What the window has read again before it shows the profiles afresh.
    struct WindowRead {
        bool files = false;     // the five files (edits not applied go)
        bool keyboard = false;  // the keyboard's state (command 0x01)
    };
    // The window is shown afresh (opened, or a keyboard came): after the
    // running job and in one job, `plan` says, on the state of that moment,
    // what is read again; `shown` then gets the result of asking the
    // keyboard (Done when it was not asked) and shows what was read.
    void ReadForWindow(std::function<WindowRead()> plan, std::function<void(JobResult asked)> shown);
    // The window went to the tray: the preview is committed and read back.
    void CommitOnHide();
    // The program ends: after the running job, the preview is committed
    // without reading back, the link terminates, then `done` runs.
    void CommitOnExit(std::function<void()> done);

Q_SIGNALS:
    void pagesRefreshRequested();
    // A switch: the profile switched to is shown now.
    void shownProfileChanged();
    void resetStarting();

private:
    CommandResult writeCurrent(bool force);
    CommandResult switchNow(int index, bool choose);
    CommandResult changeNow(int index, const std::function<bool(ProfileRecord&)>& change);
    void trace(const QString& line) const;

    DeviceLink& link_;
    ProfileSync& sync_;
    ProfileSet& profiles_;
    ProfileStore* store_;
};

}  // namespace varkel::device
