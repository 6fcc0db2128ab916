// Which profile the games make current, step by step: each case is a script
// of games starting and ending, decisions taken with the current profile of
// the moment, and the switches expected from them.
#include "profiles/game_profile_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varkel {
namespace {

using Reason = GameProfileChoice::Reason;

// One step: a game of `profile` starts ('+') or ends ('-'), the user picks
// `profile` ('u', as Apply does: home and current), a profile key makes it
// current ('k'), the keyboard connects ('c': current back to home), or a
// decision is taken ('?') and must switch to `profile` (-1: no switch).
struct Step {
    char what;
    int profile;
    Reason reason = Reason::None;
};

struct Script {
    const char* name;
    int current;  // at the start; also the home profile
    std::vector<Step> steps;
};

void RunScript(const Script& script) {
    GameProfileChoice choice;
    int current = script.current;
    int home = script.current;
    int stepNumber = 0;
    for (const Step& step : script.steps) {
        ++stepNumber;
        switch (step.what) {
        case '+': choice.gameStarted(step.profile); break;
        case '-': choice.gameEnded(step.profile); break;
        case 'u': current = home = step.profile; break;
        case 'k': current = step.profile; break;
        case 'c': current = home; choice.keyboardConnected(); break;
        case '?': {
            const GameProfileChoice::Decision d = choice.decide(current, home);
            const std::optional<int> expected = step.profile < 0 ? std::nullopt : std::optional<int>(step.profile);
            EXPECT_EQ(d.switchTo, expected) << script.name << ", step " << stepNumber;
            EXPECT_EQ(d.reason, step.reason) << script.name << ", step " << stepNumber;
            if (d.switchTo) current = *d.switchTo;
            break;
        }
        }
    }
}

TEST(GameProfileChoice, Scripts) {
    const Script scripts[] = {
        {"one game", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'?', -1}, {'-', 1}, {'?', 0, Reason::GameEnded}, {'?', -1}}},
        {"the newer game ends first", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'+', 2}, {'?', 2, Reason::GameStarted},
          {'-', 2}, {'?', 1, Reason::OtherGameRuns}, {'-', 1}, {'?', 0, Reason::GameEnded}}},
        {"the older game ends first", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'+', 2}, {'?', 2, Reason::GameStarted},
          {'-', 1}, {'?', -1}, {'-', 2}, {'?', 0, Reason::GameEnded}}},
        {"both start before the first decision", 3,
         {{'+', 1}, {'+', 2}, {'?', 2, Reason::GameStarted}, {'-', 2}, {'-', 1}, {'?', 3, Reason::GameEnded}}},
        {"a game that came and went before the decision", 0, {{'+', 1}, {'-', 1}, {'?', -1}}},
        {"the game's profile is already current", 1,
         {{'+', 1}, {'?', -1, Reason::GameStarted}, {'-', 1}, {'?', -1, Reason::GameEnded}}},
        {"a profile key during the game", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'k', 3}, {'-', 1}, {'?', -1, Reason::UserChoiceKept},
          {'?', -1}}},
        {"Apply during the game, noticed while it still runs", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'u', 4}, {'?', -1, Reason::UserChoiceKept}, {'-', 1},
          {'?', -1}}},
        {"a new game after the user's choice remembers that choice", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'k', 3}, {'+', 2}, {'?', 2, Reason::GameStarted}, {'-', 2},
          {'-', 1}, {'?', 3, Reason::GameEnded}}},
        {"a connection during the game puts the game's profile back", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'c', 0}, {'?', 1, Reason::KeyboardConnected}, {'-', 1},
          {'?', 0, Reason::GameEnded}}},
        {"Apply while unplugged, then a connection: the user's choice", 0,
         {{'+', 1}, {'?', 1, Reason::GameStarted}, {'u', 2}, {'c', 0}, {'?', -1, Reason::UserChoiceKept}}},
    };
    for (const Script& script : scripts) RunScript(script);
}

TEST(GameProfileChoice, RemembersTheProfileBeforeTheGamesOnlyWhileInCharge) {
    GameProfileChoice choice;
    choice.gameStarted(2);
    EXPECT_TRUE(choice.running(2));
    choice.decide(4, 4);
    EXPECT_EQ(choice.remembered(), 4);
    choice.decide(0, 4);  // a profile key: the user's choice
    EXPECT_EQ(choice.remembered(), std::nullopt);
    choice.reset();
    EXPECT_FALSE(choice.running(2));
}

}  // namespace
}  // namespace varkel
