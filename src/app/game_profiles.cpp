#include "app/game_profiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "device/device_link.h"
#include "device/profile_commands.h"
#include "device/report_trace.h"
#include "platform/process/process_table.h"

namespace varkel::app {

namespace {

// After an open of a game program, looks again this many milliseconds apart
// while the exec may still be on its way (the kernel reports the open
// before the process shows the new program in /proc).
constexpr int kRetryDelaysMs[] = {5, 10, 20, 40, 80};
constexpr int kRetryRounds = static_cast<int>(std::size(kRetryDelaysMs));

// Profiles as the window numbers them.
QString ProfileName(int profile) { return QStringLiteral("profile %1").arg(profile + 1); }

QString Text(const std::string& text) { return QString::fromLocal8Bit(text); }

}  // namespace

GameProfiles::GameProfiles(const ProfileSet& profiles, device::DeviceLink& link, device::ProfileCommands& commands,
                           QObject* parent)
    : QObject(parent), profiles_(profiles), link_(link), commands_(commands) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &GameProfiles::onRetry);
    connect(&watch_, &platform::ExecutableWatch::opened, this, &GameProfiles::onOpened);
    connect(&watch_, &platform::ExecutableWatch::changed, this, &GameProfiles::queueRebuild);
    connect(&exits_, &platform::ProcessExits::ended, this, &GameProfiles::onEnded);
}

GameProfiles::~GameProfiles() = default;

void GameProfiles::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Q_EMIT enabledChanged(enabled);
    if (enabled) {
        rebuild();
        return;
    }
    // The profile current now stays; the games are forgotten.
    retry_.stop();
    watch_.clear();
    exits_.clear();
    games_.clear();
    choice_.reset();
    problems_ = {};
    trace(QStringLiteral("game profiles off: no program is watched"));
}

void GameProfiles::profilesChanged() {
    // A path, or the file it names, may have changed: checked again, and
    // watched anew only when the programs differ.
    queueRebuild();
}

void GameProfiles::queueRebuild() {
    // Not inside the handler that noticed it: the watch being rebuilt may be
    // the one reporting.
    if (rebuildQueued_ || !enabled_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildQueued_ = false;
            if (enabled_) rebuild();
        },
        Qt::QueuedConnection);
}

std::vector<GameProfiles::Game> GameProfiles::gamesOfProfiles() {
    std::vector<Game> games;
    for (int i = 0; i < kProfileCount; ++i) {
        // The game program as stored: one typed in the window counts once applied.
        const std::u16string path = profiles_.stored(i).programPath.text();
        std::string problem;
        Game game;
        game.profile = i;
        game.path = QFile::encodeName(QString::fromStdU16String(path)).toStdString();
        if (!path.empty()) {
            game.file = platform::InspectExecutable(game.path);
            problem = game.file.problem;
            const auto same = std::find_if(games.begin(), games.end(), [&game](const Game& other) {
                return other.file.identity == game.file.identity;
            });
            if (problem.empty() && same != games.end())
                problem = "the same program as " + ProfileName(same->profile).toStdString() + "'s";
        }
        if (problem != problems_[i] && !problem.empty())
            trace(QStringLiteral("game program of %1 not watched: %2: %3")
                      .arg(ProfileName(i), Text(game.path), Text(problem)));
        problems_[i] = problem;
        if (!path.empty() && problem.empty()) games.push_back(std::move(game));
    }
    return games;
}

void GameProfiles::rebuild() {
    std::vector<Game> next = gamesOfProfiles();
    const auto sameGame = [](const Game& a, const Game& b) {
        return a.profile == b.profile && a.file.identity == b.file.identity;
    };
    // Processes of a game that stays are still followed; a game no longer
    // watched has ended as far as the profiles go.
    for (Game& old : games_) {
        const auto kept = std::find_if(next.begin(), next.end(), [&](const Game& g) { return sameGame(g, old); });
        if (kept != next.end()) {
            kept->processes = std::move(old.processes);
            kept->watch = old.watch;
            continue;
        }
        for (pid_t pid : old.processes) exits_.forget(pid);
        if (!old.processes.empty()) gameEnded(old);
    }
    const bool sameWatches = std::equal(next.begin(), next.end(), games_.begin(), games_.end(), sameGame);
    games_ = std::move(next);
    if (sameWatches) return;
    retry_.stop();
    watch_.clear();
    for (Game& game : games_) {
        game.watch = watch_.add(game.file.resolvedPath);
        if (game.watch < 0)
            trace(QStringLiteral("game program of %1 not watched: %2: %3")
                      .arg(ProfileName(game.profile), Text(game.path), Text(std::strerror(errno))));
        else
            trace(QStringLiteral("game program of %1 watched: %2")
                      .arg(ProfileName(game.profile), Text(game.file.resolvedPath)));
    }
    // Games already running are found now, not at their next start.
    std::vector<std::size_t> all(games_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    lookForProcesses(all);
}

std::vector<bool> GameProfiles::lookForProcesses(const std::vector<std::size_t>& games) {
    std::vector<platform::FileIdentity> files;
    for (std::size_t index : games) files.push_back(games_[index].file.identity);
    std::vector<bool> newProcess(games.size(), false);
    for (const platform::RunningProcess& running : platform::FindProcessesRunning(files)) {
        Game& game = games_[games[static_cast<std::size_t>(running.file)]];
        if (game.processes.count(running.pid)) continue;
        if (!exits_.follow(running.pid)) {
            // ESRCH: it ended in the meantime, which is no news.
            if (errno != ESRCH)
                trace(QStringLiteral("game program of %1: process %2 cannot be followed: %3")
                          .arg(ProfileName(game.profile))
                          .arg(running.pid)
                          .arg(Text(std::strerror(errno))));
            continue;
        }
        // The number may have gone to another process before the pidfd held it.
        if (!platform::ProcessRuns(running.pid, game.file.identity)) {
            exits_.forget(running.pid);
            continue;
        }
        newProcess[static_cast<std::size_t>(running.file)] = true;
        const bool first = game.processes.empty();
        game.processes.insert(running.pid);
        if (first) gameStarted(game, running.pid);
    }
    return newProcess;
}

void GameProfiles::onOpened(int watch) {
    std::vector<std::size_t> opened;
    for (std::size_t i = 0; i < games_.size(); ++i)
        if (watch == -1 || games_[i].watch == watch) opened.push_back(i);
    const std::vector<bool> found = lookForProcesses(opened);
    bool looking = false;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        games_[opened[i]].looking = !found[i];
        looking |= !found[i];
    }
    if (!looking) return;
    retryRound_ = 0;
    if (!retry_.isActive()) retry_.start(kRetryDelaysMs[0]);
}

void GameProfiles::onRetry() {
    std::vector<std::size_t> looking;
    for (std::size_t i = 0; i < games_.size(); ++i)
        if (games_[i].looking) looking.push_back(i);
    const std::vector<bool> found = lookForProcesses(looking);
    const bool again = ++retryRound_ < kRetryRounds;
    bool stillLooking = false;
    for (std::size_t i = 0; i < looking.size(); ++i) {
        Game& game = games_[looking[i]];
        game.looking = again && !found[i];
        stillLooking |= game.looking;
    }
    if (stillLooking) retry_.start(kRetryDelaysMs[retryRound_]);
}

void GameProfiles::onEnded(pid_t pid) {
    for (Game& game : games_) {
        if (game.processes.erase(pid) == 0) continue;
        if (game.processes.empty()) gameEnded(game);
        return;
    }
}

void GameProfiles::gameStarted(Game& game, pid_t pid) {
    trace(QStringLiteral("game program of %1 runs: %2 (process %3)")
              .arg(ProfileName(game.profile), Text(game.file.resolvedPath))
              .arg(pid));
    choice_.gameStarted(game.profile);
    requestDecision();
}

void GameProfiles::gameEnded(Game& game) {
    trace(QStringLiteral("game program of %1 ended: %2").arg(ProfileName(game.profile), Text(game.file.resolvedPath)));
    choice_.gameEnded(game.profile);
    requestDecision();
}

void GameProfiles::keyboardConnected() {
    if (!choice_.inCharge()) return;
    // Decided at once: inside the connection's job it runs before any key
    // or window job queued behind it.
    choice_.keyboardConnected();
    link_.runJob([this] { decide(); });
}

void GameProfiles::keyboardRemoved() {
    // A profile key pressed before the removal is the user's choice; the
    // next connection must not take it for its own reset.
    if (choice_.inCharge()) requestDecision();
}

void GameProfiles::requestDecision() {
    // Events of one turn of the event loop are decided together, in a job,
    // with the current profile of the moment it runs.
    if (decisionQueued_) return;
    decisionQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            link_.runJob([this] {
                decisionQueued_ = false;
                decide();
            });
        },
        Qt::QueuedConnection);
}

void GameProfiles::decide() {
    const GameProfileChoice::Decision decision = choice_.decide(profiles_.currentProfile(), profiles_.homeProfile());
    const QString profile = ProfileName(decision.profile);
    QString why;
    switch (decision.reason) {
    case GameProfileChoice::Reason::None:
        return;
    case GameProfileChoice::Reason::UserChoiceKept:
        trace(QStringLiteral("%1 stays current: chosen while a game program ran").arg(profile));
        return;
    case GameProfileChoice::Reason::GameStarted:
        why = QStringLiteral("its game program runs");
        if (const auto back = choice_.remembered()) why += QStringLiteral("; %1 comes back after it").arg(ProfileName(*back));
        break;
    case GameProfileChoice::Reason::GameEnded:
        why = QStringLiteral("no game program runs any more; it was current before");
        break;
    case GameProfileChoice::Reason::OtherGameRuns:
        why = QStringLiteral("the newer game program ended; its game program still runs");
        break;
    case GameProfileChoice::Reason::KeyboardConnected:
        why = QStringLiteral("the keyboard connected while its game program runs");
        break;
    }
    if (!decision.switchTo) {
        trace(QStringLiteral("%1 stays current: %2").arg(profile, why));
        return;
    }
    trace(QStringLiteral("switch to %1: %2").arg(profile, why));
    if (const device::JobResult switched = commands_.SwitchProfile(*decision.switchTo);
        switched.outcome == device::JobOutcome::Failed)
        trace(QStringLiteral("switch to %1 failed: %2").arg(profile, device::CommandResultName(switched.failure)));
}

void GameProfiles::trace(const QString& line) const {
    if (device::ReportTrace* t = link_.trace()) t->note(QStringLiteral("game profiles: ") + line);
}

}  // namespace varkel::app
