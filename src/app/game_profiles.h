// The game profiles: a profile whose game program runs becomes current, and
// the profile current before comes back when the game ends. Each profile's
// game program file is watched with inotify (an exec opens it); on an open,
// /proc tells which processes run it, and each is followed with a pidfd
// until it ends. Nothing polls: with no game starting or ending the program
// sleeps.
//
// The switches are the profile commands' switches, as the keyboard's
// profile keys are, each decided in a job of the keyboard link with the current
// profile of that moment (see GameProfileChoice).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/process/executable_file.h"
#include "platform/process/executable_watch.h"
#include "platform/process/process_exits.h"
#include "profiles/game_profile_choice.h"
#include "profiles/profile_set.h"

namespace varkel::device {
class DeviceLink;
class ProfileCommands;
}  // namespace varkel::device

namespace varkel::app {

class GameProfiles : public QObject {
    Q_OBJECT
public:
    GameProfiles(const ProfileSet& profiles, device::DeviceLink& link, device::ProfileCommands& commands,
                 QObject* parent = nullptr);
    ~GameProfiles() override;

    // On: watches the profiles' game programs and looks for those already
    // running. Off: holds no watch and follows no process.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    // The profiles were read from or saved to their files: a game program
    // that changed is watched from now on.
    void profilesChanged();
    // The keyboard connected (which made the home profile current again) or
    // went away.
    void keyboardConnected();
    void keyboardRemoved();

    // What is held now, for the tests and benches.
    int watchDescriptor() const { return watch_.descriptor(); }
    int watchedPrograms() const { return static_cast<int>(games_.size()); }
    int followedProcesses() const { return exits_.count(); }

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    struct Game {
        int profile = 0;
        std::string path;  // as the profile names it, in the file system's encoding
        platform::ExecutableFile file;
        int watch = -1;
        std::set<pid_t> processes;
        bool looking = false;  // an open was seen and no new process found yet
    };

    void rebuild();
    std::vector<Game> gamesOfProfiles();
    void queueRebuild();
    // One pass over /proc for `games` (indexes into games_); true for each
    // that got a process it did not have.
    std::vector<bool> lookForProcesses(const std::vector<std::size_t>& games);
    void onOpened(int watch);
    void onRetry();
    void onEnded(pid_t pid);
    void gameStarted(Game& game, pid_t pid);
    void gameEnded(Game& game);
    void requestDecision();
    void decide();
    void trace(const QString& line) const;

    const ProfileSet& profiles_;
    device::DeviceLink& link_;
    device::ProfileCommands& commands_;
    bool enabled_ = false;
    platform::ExecutableWatch watch_;
    platform::ProcessExits exits_;
    std::vector<Game> games_;
    GameProfileChoice choice_;
    // Why a profile's program is not watched, as last traced.
    std::array<std::string, kProfileCount> problems_;
    // After an open: a few more looks, tens of milliseconds apart, for an
    // exec that had not finished. Single shots, never a standing timer.
    QTimer retry_;
    int retryRound_ = 0;
    bool rebuildQueued_ = false;
    bool decisionQueued_ = false;
};

}  // namespace varkel::app
