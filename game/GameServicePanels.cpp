/*
 * Builds the rows of the achievements panel and the score panel and hands them to RekenPaneel,
 * which shows them. Each show method asks the app for its language code once, picks one of three
 * fixed text tables with it, and formats names, scores and days from that table. The language rule
 * itself is in RekenApp::taalStringFor, which both the texts and the day format follow, so a panel
 * does not mix languages. Nothing is kept between calls.
 */
#include "game/GameServicePanels.h"

#include <algorithm>
#include <cstring>

#include "game/GameServiceIds.h"
#include "game/PelmoraUtils.h"
#include "game/RekenApp.h"
#include "game/RekenPaneel.h"

namespace {

// The texts of one language, chosen by the game's own rule ("_nl", "_es", else "_en").
struct Texts {
    // The three tables below fill these fields by position, so a field added or moved here has to
    // be added or moved at the same place in each of them. The placeholders must also stay the
    // same across languages, because one call formats all three.
    const char* achievements;
    const char* board;
    const char* titleScreen;
    const char* firstStart;
    const char* levelReached; // %d: the level
    const char* unlockedOn;   // %s: the day
    const char* locked;
    const char* levelAndScore; // %ld: the level, %ld: the total
    const char* highestLevel;  // %ld
    const char* totalScore;    // %ld
    const char* reachedOn;     // %s
    const char* noScores;
};

constexpr Texts DUTCH{
    "Prestaties",         "Scorebord",         "Titelscherm gezien", "Voor het eerst gestart",
    "Level %d bereikt",   "behaald op %s",     "nog niet behaald",   "level %ld, %ld punten",
    "Hoogste level: %ld", "Totale score: %ld", "bereikt op %s",      "Nog geen scores"};
// Accented letters are written as UTF-8 bytes. A \x escape takes in every hex digit after it, so a
// letter a to f directly behind one would need the string split there; the letters that follow
// here are all beyond f.
constexpr Texts SPANISH{"Logros",
                        "Clasificaci\xC3\xB3n",
                        "Pantalla de t\xC3\xADtulo vista",
                        "Primera partida",
                        "Nivel %d alcanzado",
                        "conseguido el %s",
                        "a\xC3\xBAn no conseguido",
                        "nivel %ld, %ld puntos",
                        "Nivel m\xC3\xA1s alto: %ld",
                        "Puntuaci\xC3\xB3n total: %ld",
                        "alcanzado el %s",
                        "A\xC3\xBAn no hay puntuaciones"};
constexpr Texts ENGLISH{"Achievements",     "Leaderboard",           "Title screen seen",
                        "First start",      "Level %d reached",      "unlocked on %s",
                        "not unlocked yet", "level %ld, %ld points", "Highest level: %ld",
                        "Total score: %ld", "reached on %s",         "No scores yet"};

// The tables are constants that last as long as the program, so callers can hold on to the
// reference.
const Texts& textsFor(const std::string& languageCode) {
    const char* language = RekenApp::taalStringFor(languageCode);
    if (std::strcmp(language, "_nl") == 0) {
        return DUTCH;
    }
    if (std::strcmp(language, "_es") == 0) {
        return SPANISH;
    }
    return ENGLISH;
}

struct LevelAchievement {
    const char* id;
    int level;
};
// The level stands beside its id because the build can configure the id's text, so the number
// can't be read from it.
const LevelAchievement LEVEL_ACHIEVEMENTS[] = {
    {ACHIEVEMENT_LEVEL_3, 3},   {ACHIEVEMENT_LEVEL_5, 5},   {ACHIEVEMENT_LEVEL_7, 7},
    {ACHIEVEMENT_LEVEL_12, 12}, {ACHIEVEMENT_LEVEL_13, 13},
};

// The format must hold exactly one %s. The temporary day string lives until the formatting call
// has returned, so its c_str() stays valid for it.
std::string dayDetail(const char* format, int day, const std::string& languageCode) {
    return PelmoraUtils::formatString(format,
                                      GameServicePanels::dayText(day, languageCode).c_str());
}

} // namespace

// Without an app the code is empty and still goes through the same language rule.
std::string GameServicePanels::language() {
    RekenApp* app = RekenApp::shared();
    return app != nullptr ? app->getCurrentLanguageCode() : std::string();
}

std::string GameServicePanels::achievementsTitle(const std::string& languageCode) {
    return textsFor(languageCode).achievements;
}

std::string GameServicePanels::boardTitle(const std::string& languageCode) {
    return textsFor(languageCode).board;
}

std::string GameServicePanels::achievementName(const std::string& id,
                                               const std::string& languageCode) {
    const Texts& texts = textsFor(languageCode);
    if (id == ACHIEVEMENT_TITLE_SCREEN) {
        return texts.titleScreen;
    }
    if (id == ACHIEVEMENT_FIRST_START) {
        return texts.firstStart;
    }
    // The id for level 7 gives "Level 7 reached" in English. An id that matches nothing falls
    // through to the empty name, which showAchievements relies on.
    for (const LevelAchievement& achievement : LEVEL_ACHIEVEMENTS) {
        if (id == achievement.id) {
            return PelmoraUtils::formatString(texts.levelReached, achievement.level);
        }
    }
    return {};
}

std::string GameServicePanels::dayText(int day, const std::string& languageCode) {
    // The number is split by its decimal digits: 20240305 gives year 2024, month 202403 % 100 = 3
    // and day 5. That reads 5-3-2024 in Dutch, 5/3/2024 in Spanish and 2024-03-05 otherwise. A day
    // of 0 is not caught here, so the panels test for it before they ask for a text.
    const int year = day / 10000, month = day / 100 % 100, dayOfMonth = day % 100;
    const char* language = RekenApp::taalStringFor(languageCode);
    if (std::strcmp(language, "_nl") == 0) {
        return PelmoraUtils::formatString("%d-%d-%04d", dayOfMonth, month, year);
    }
    if (std::strcmp(language, "_es") == 0) {
        return PelmoraUtils::formatString("%d/%d/%04d", dayOfMonth, month, year);
    }
    return PelmoraUtils::formatString("%04d-%02d-%02d", year, month, dayOfMonth);
}

RekenPaneel* GameServicePanels::showAchievements(const std::vector<Achievement>& achievements) {
    const std::string code = language();
    const Texts& texts = textsFor(code);
    std::vector<RekenPaneel::Row> rows;
    for (const Achievement& achievement : achievements) {
        const std::string name = achievementName(achievement.id, code);
        // An id without a name gets no row, rather than a blank one.
        if (name.empty()) {
            continue;
        }
        const bool unlocked = achievement.unlockedDay != 0;
        rows.push_back({name,
                        unlocked ? dayDetail(texts.unlockedOn, achievement.unlockedDay, code)
                                 : std::string(texts.locked),
                        !unlocked});
    }
    return RekenPaneel::show(texts.achievements, rows);
}

RekenPaneel* GameServicePanels::showBoard(const std::vector<BoardRow>& board) {
    const std::string code = language();
    const Texts& texts = textsFor(code);
    std::vector<RekenPaneel::Row> rows;
    // One child with either value above 0 gets both lines. With both at 0 it matches neither
    // branch and ends at the "no scores" row below.
    if (board.size() == 1 && (board.front().level.value > 0 || board.front().total.value > 0)) {
        const BoardRow& only = board.front();
        rows.push_back({PelmoraUtils::formatString(texts.highestLevel, only.level.value),
                        only.level.day != 0 ? dayDetail(texts.reachedOn, only.level.day, code)
                                            : std::string()});
        rows.push_back({PelmoraUtils::formatString(texts.totalScore, only.total.value),
                        only.total.day != 0 ? dayDetail(texts.reachedOn, only.total.day, code)
                                            : std::string()});
    } else if (board.size() > 1) {
        // With several children each gets a row, even one that has no scores yet: two zero bests
        // read "level 1, 0 points" in English.
        for (const BoardRow& row : board) {
            // Level 1 is open before anything was submitted.
            const long level = std::max(1L, row.level.value);
            rows.push_back({row.child, PelmoraUtils::formatString(texts.levelAndScore, level,
                                                                  row.total.value)});
        }
    }
    // Reached with no children at all, or with one child that has no scores, so this panel is
    // given at least one row.
    if (rows.empty()) {
        rows.push_back({texts.noScores, std::string()});
    }
    return RekenPaneel::show(texts.board, rows);
}
