// Which profile should be current while profiles' game programs run: the
// profile of the game that started last, and when the last game ends, the
// profile that was current before the first one. A profile the user picked
// meanwhile (the window's Apply, the keyboard's profile keys) is the user's
// choice and stays: the games take over again only when another one starts.
//
// Fed with the games that start and end; asked for a decision when the
// keyboard link is free, with the current profile of that moment, so that
// switches asked for while a write runs are judged after it.
#pragma once

#include <optional>
#include <vector>

namespace varkel {

class GameProfileChoice {
public:
    enum class Reason {
        None,               // nothing to do
        GameStarted,        // `profile` is the game's that started last
        GameEnded,          // the last game ended: `profile` was current before
        OtherGameRuns,      // the newest game ended: `profile` is the one still running
        UserChoiceKept,     // the user picked `profile` during a game; it stays
        KeyboardConnected,  // the connection put the home profile back; the game's returns
    };
    struct Decision {
        std::optional<int> switchTo;  // the profile to make current, when it is not already
        Reason reason = Reason::None;
        int profile = -1;
    };

    // The first process of profile `profile`'s game appeared / the last one ended.
    void gameStarted(int profile);
    void gameEnded(int profile);
    // A keyboard connection has just made the home profile current again.
    void keyboardConnected() { reconnected_ = true; }
    // Decides with `current` and `home` as they are now, and takes the
    // switch it returns as done.
    Decision decide(int current, int home);
    // Forgets every game and what was remembered.
    void reset();

    bool running(int profile) const;
    // The games made the current profile what it is.
    bool inCharge() const { return applied_.has_value(); }
    // The profile that comes back when the last game ends, while the games
    // are in charge.
    std::optional<int> remembered() const { return applied_ ? base_ : std::nullopt; }

private:
    struct Game {
        int profile;
        long long start;  // numbered in start order
    };
    std::vector<Game> running_;  // oldest first
    long long starts_ = 0;
    long long decidedStarts_ = 0;  // starts_ at the last decision
    std::optional<int> base_;      // current before the games took over
    std::optional<int> applied_;   // what the games made current; none: not in charge
    bool reconnected_ = false;
    int homeAtDecision_ = -1;
};

}  // namespace varkel
