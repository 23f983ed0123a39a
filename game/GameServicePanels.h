#pragma once

#include <string>
#include <vector>

class RekenPaneel;

// The panels a host without an online game service shows for the title's achievements and
// leaderboards buttons, in the device language. Days are numbers YYYYMMDD; 0 is never.
class GameServicePanels {
public:
    struct Achievement {
        std::string id;
        int unlockedDay = 0;
    };
    struct Best {
        long value = 0;
        int day = 0;
    };
    struct BoardRow {
        std::string child;
        Best level, total;
    };

    // The game's seven achievements, each greyed until it is unlocked and then with its day.
    static RekenPaneel* showAchievements(const std::vector<Achievement>& achievements);
    // Several children: each one's highest level and total score, in the order given (best
    // first). One child: that child's own two bests and the days they were reached.
    static RekenPaneel* showBoard(const std::vector<BoardRow>& rows);

    // The texts, for a language code by the game's language rule.
    static std::string achievementsTitle(const std::string& languageCode);
    static std::string boardTitle(const std::string& languageCode);
    // Empty for an id the game does not unlock.
    static std::string achievementName(const std::string& id, const std::string& languageCode);
    static std::string dayText(int day, const std::string& languageCode);

private:
    static std::string language();
};
