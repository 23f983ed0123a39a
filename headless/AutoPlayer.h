#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace engine {
class Node;
}

class ScriptHost;

// Plays levels the way a child would: it reads what is on the screen and answers only by
// tapping, from the title screen through level selection, play, completion and results.
class AutoPlayer {
public:
    AutoPlayer(ScriptHost& host, double answerDelaySeconds, double mistakeProbability);

    // Plays the given number of levels; false (with a message) when the game got stuck.
    bool play(int levels, std::string& error);
    // One frame of play: looks at the screen, taps what a child would, advances a frame.
    void step();
    int getLevelsPlayed() const { return levelsPlayed; }
    // "autoplay: N levels, F faultless, unlock level U, stars S/270, total points T"
    std::string summary() const;

    // Called at the moments worth a picture: "title", "level-selection", "play-buttons",
    // "play-keypad", "completion" and "results", each time the screen is ready for its tap.
    using MomentHook = std::function<void(const std::string& moment)>;
    void setMomentHook(MomentHook hook) { onMoment = std::move(hook); }

private:
    enum class Screen { Unknown, Title, LevelSelection, Play, Results };

    Screen currentScreen(engine::Node*& layer) const;
    void stepTitle(engine::Node* layer);
    void stepLevelSelection(engine::Node* layer);
    void stepPlay(engine::Node* layer);
    void stepResults(engine::Node* layer);
    void answerExercise(engine::Node* layer, const std::string& question);
    void tapNode(const engine::Node* node);
    void moment(const char* name);
    bool decideMistake();

    ScriptHost& host;
    double answerDelay;
    double mistakes;
    std::mt19937 dice{20150121};
    Screen previousScreen = Screen::Unknown;
    int levelsPlayed = 0;
    int levelsFaultless = 0;
    bool mistakeThisLevel = false;
    bool continuePressed = false;
    std::string answeredProgress;
    std::string seenProgress;
    int framesOnExercise = 0;
    bool exerciseShown = false;
    MomentHook onMoment;
};
