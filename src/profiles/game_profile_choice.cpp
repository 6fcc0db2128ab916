/*
 * Keeps the running games in start order and compares the current profile with the one last
 * applied for a game. A difference counts as the user's choice, unless a reconnection explains it.
 * Each decision updates this state as if its switch had been made, so the caller has to carry it
 * out.
 */
#include "profiles/game_profile_choice.h"

#include <algorithm>

namespace varkel {

void GameProfileChoice::gameStarted(int profile) {
    // A repeated start keeps the game's old place in the order.
    if (running(profile)) return;
    running_.push_back({profile, ++starts_});
}

void GameProfileChoice::gameEnded(int profile) {
    std::erase_if(running_, [profile](const Game& game) { return game.profile == profile; });
}

bool GameProfileChoice::running(int profile) const {
    return std::any_of(running_.begin(), running_.end(), [profile](const Game& game) { return game.profile == profile; });
}

void GameProfileChoice::reset() { *this = GameProfileChoice(); }

GameProfileChoice::Decision GameProfileChoice::decide(int current, int home) {
    bool userChose = applied_ && current != *applied_;
    // A connection makes the home profile current; unless the user applied
    // another home profile meanwhile, that was not the user's choice.
    const bool connectionReset = userChose && reconnected_ && home == homeAtDecision_;
    if (connectionReset) userChose = false;
    reconnected_ = false;
    homeAtDecision_ = home;

    auto decision = [current](Reason reason, int profile) {
        Decision d;
        d.reason = reason;
        d.profile = profile;
        if (profile != current) d.switchTo = profile;
        return d;
    };

    const bool newGame = !running_.empty() && running_.back().start > decidedStarts_;
    decidedStarts_ = starts_;
    if (newGame) {
        // With profile 0 current, game 3 and then game 5 start: base_ stays 0 throughout. When 5
        // ends, 3 returns; when 3 ends, 0 does.
        if (!applied_ || userChose) base_ = current;
        applied_ = running_.back().profile;
        return decision(Reason::GameStarted, *applied_);
    }
    if (!applied_) {
        if (running_.empty()) base_.reset();
        return {};
    }
    if (userChose) {
        applied_.reset();
        if (running_.empty()) base_.reset();
        return {std::nullopt, Reason::UserChoiceKept, current};
    }
    if (running_.empty()) {
        // base_ is set whenever applied_ is: both are filled together when a game takes over.
        const int back = *base_;
        applied_.reset();
        base_.reset();
        return decision(Reason::GameEnded, back);
    }
    const bool otherGame = running_.back().profile != *applied_;
    applied_ = running_.back().profile;
    if (otherGame) return decision(Reason::OtherGameRuns, *applied_);
    return connectionReset ? decision(Reason::KeyboardConnected, *applied_) : Decision{};
}

}  // namespace varkel
