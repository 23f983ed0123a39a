#pragma once

#include <vector>

#include "game/LevelCatalogue.h"
#include "game/PracticeAnswer.h"

namespace engine {
class Scene;
}

class Status;

// A practice round: up to ten facts chosen from the child's own history, played on the play
// screen, completion overlay and results list as a level is. The host asks for one before the
// launch; it is chosen at the launch, once the unlock level is known.
class PracticeRound {
public:
    // The play screen's level number for a practice round. The progress store keeps nothing for
    // a level outside 1 … 90, and no unlock level is below it, so the completion unlocks nothing.
    static constexpr int LEVEL = 0;
    // How long the notice that there is nothing to practise stays over the title.
    static constexpr float NOTICE_SECONDS = 4.0f;
    static constexpr int TAG_NOTICE = 2024122501;

    static PracticeRound& getInstance();

    // The next launch starts with a practice round chosen from these answers (oldest first).
    void request(std::vector<PracticeAnswer> history);
    void clear();
    bool isRequested() const { return requested; }

    // The launch's first scene: the chosen round on the play screen, or the title with a
    // notice when nothing is due and nothing is new.
    engine::Scene* firstScene(Status& status);
    // The round chosen at the launch, empty before or when there was nothing to practise.
    const std::vector<LevelCatalogue::Fact>& getFacts() const { return facts; }
    // True while the play screen's level is the practice round.
    static bool isPlaying(const Status* status);
    // "Nothing to practise now" in the language of the suffix ("_nl", "_es", "_en").
    static const char* noticeText(const char* languageSuffix);

private:
    static engine::Scene* titleWithNotice();

    bool requested = false;
    std::vector<PracticeAnswer> history;
    std::vector<LevelCatalogue::Fact> facts;
};
