#pragma once

// The identifiers registered with the online game service. The build passes the configured
// values as REKEN_<NAME> macros (CMake cache variables of the same names as the constants, see
// game/CMakeLists.txt); the values below serve a translation unit built without them and match
// the build's defaults.

#ifndef REKEN_ACHIEVEMENT_TITLE_SCREEN
#define REKEN_ACHIEVEMENT_TITLE_SCREEN "achievement_title_screen"
#endif
#ifndef REKEN_ACHIEVEMENT_FIRST_START
#define REKEN_ACHIEVEMENT_FIRST_START "achievement_first_start"
#endif
#ifndef REKEN_ACHIEVEMENT_LEVEL_3
#define REKEN_ACHIEVEMENT_LEVEL_3 "achievement_level_3"
#endif
#ifndef REKEN_ACHIEVEMENT_LEVEL_5
#define REKEN_ACHIEVEMENT_LEVEL_5 "achievement_level_5"
#endif
#ifndef REKEN_ACHIEVEMENT_LEVEL_7
#define REKEN_ACHIEVEMENT_LEVEL_7 "achievement_level_7"
#endif
#ifndef REKEN_ACHIEVEMENT_LEVEL_12
#define REKEN_ACHIEVEMENT_LEVEL_12 "achievement_level_12"
#endif
#ifndef REKEN_ACHIEVEMENT_LEVEL_13
#define REKEN_ACHIEVEMENT_LEVEL_13 "achievement_level_13"
#endif
#ifndef REKEN_LEADERBOARD_LEVEL
#define REKEN_LEADERBOARD_LEVEL "leaderboard_level"
#endif
#ifndef REKEN_LEADERBOARD_TOTAL_SCORE
#define REKEN_LEADERBOARD_TOTAL_SCORE "leaderboard_total_score"
#endif

inline constexpr const char* ACHIEVEMENT_TITLE_SCREEN = REKEN_ACHIEVEMENT_TITLE_SCREEN;
inline constexpr const char* ACHIEVEMENT_FIRST_START = REKEN_ACHIEVEMENT_FIRST_START;
inline constexpr const char* ACHIEVEMENT_LEVEL_3 = REKEN_ACHIEVEMENT_LEVEL_3;
inline constexpr const char* ACHIEVEMENT_LEVEL_5 = REKEN_ACHIEVEMENT_LEVEL_5;
inline constexpr const char* ACHIEVEMENT_LEVEL_7 = REKEN_ACHIEVEMENT_LEVEL_7;
inline constexpr const char* ACHIEVEMENT_LEVEL_12 = REKEN_ACHIEVEMENT_LEVEL_12;
inline constexpr const char* ACHIEVEMENT_LEVEL_13 = REKEN_ACHIEVEMENT_LEVEL_13;

inline constexpr const char* LEADERBOARD_LEVEL = REKEN_LEADERBOARD_LEVEL;
inline constexpr const char* LEADERBOARD_TOTAL_SCORE = REKEN_LEADERBOARD_TOTAL_SCORE;
