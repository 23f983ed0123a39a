/*
 * Carries a practice round from the host's request to the launch, where the recorded answers are
 * turned into facts and then dropped. With facts, the play screen starts on the round's own level
 * number; without, the title gets a short notice. The facts outlive the launch, since isPlaying
 * and the getter read them.
 */
#include "game/PracticeRound.h"

#include <cstring>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/Scene.h"
#include "engine/services/WallClock.h"
#include "game/PracticeScheduler.h"
#include "game/RekenApp.h"
#include "game/RekenIntro.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"

namespace {

// Orders the notice against the title layer, its sibling in the scene, not against the layer's own
// children.
constexpr int NOTICE_Z = 1000;
// Over the sea at the foot of the title, clear of its buttons.
constexpr engine::Vec2 NOTICE_POSITION{160, 26};
constexpr float NOTICE_SCALE = 0.75f;

} // namespace

PracticeRound& PracticeRound::getInstance() {
    static PracticeRound round;
    return round;
}

void PracticeRound::request(std::vector<PracticeAnswer> answers) {
    requested = true;
    history = std::move(answers);
    // Facts of an earlier round would otherwise keep isPlaying true while the new request waits.
    facts.clear();
}

void PracticeRound::clear() {
    requested = false;
    history.clear();
    facts.clear();
}

bool PracticeRound::isPlaying(const Status* status) {
    // Both tests are needed: the facts remain when the player goes on to an ordinary level.
    return status != nullptr && status->getStartLevel() == LEVEL && !getInstance().facts.empty();
}

const char* PracticeRound::noticeText(const char* languageSuffix) {
    if (std::strncmp(languageSuffix, "_nl", 3) == 0) {
        return "Nu niets te oefenen";
    }
    if (std::strncmp(languageSuffix, "_es", 3) == 0) {
        return "Nada que practicar ahora";
    }
    return "Nothing to practise now";
}

engine::Scene* PracticeRound::firstScene(Status& status) {
    facts = PracticeScheduler::chooseRound(history, status.getUnlockLevel(),
                                           engine::WallClock::getInstance().now());
    history.clear();
    requested = false;
    if (facts.empty()) {
        engine::log("Practice: nothing is due and nothing is new");
        return titleWithNotice();
    }
    engine::log("Practice: a round of %zu facts", facts.size());
    // Set before the scene is made, so that isPlaying already holds while the play screen is
    // built.
    status.setStartLevel(LEVEL);
    return RekenTafelLayer::scene();
}

engine::Scene* PracticeRound::titleWithNotice() {
    engine::Scene* scene = RekenIntro::scene();
    RekenApp* app = RekenApp::shared();
    engine::BitmapFontLabel* notice =
        scene != nullptr && app != nullptr
            ? engine::BitmapFontLabel::create(noticeText(app->getTaalString()), "ravie35.fnt")
            : nullptr;
    // Also reached when the scene itself is null; the caller then gets null, otherwise the title
    // without a notice.
    if (notice == nullptr) {
        return scene;
    }
    notice->setPosition(NOTICE_POSITION);
    notice->setScale(NOTICE_SCALE);
    scene->addChild(notice, NOTICE_Z, TAG_NOTICE);
    notice->runAction(engine::Sequence::create({
        engine::DelayTime::create(NOTICE_SECONDS),
        engine::CallFunc::create([notice] { notice->setVisible(false); }),
    }));
    return scene;
}
