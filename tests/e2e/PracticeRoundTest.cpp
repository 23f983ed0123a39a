// A practice round: asked for at the start, played on the play screen as a level is, and
// leaving the progress of the levels exactly as it was.

#include "PlayHelpers.h"

#include <fstream>
#include <sstream>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/WallClock.h"
#include "game/LevelCatalogue.h"
#include "game/PracticeRound.h"
#include "game/PracticeScheduler.h"
#include "game/RekenIntro.h"
#include "game/RekenSelectLevel.h"
#include "game/Status.h"
#include "host/GameStartup.h"

namespace {

constexpr std::int64_t NOW = 1766700000000; // a December evening in 2025
// A day in milliseconds, 86400000, the unit of the wall clock.
constexpr std::int64_t DAY = 24LL * 60 * 60 * 1000;

// Writes into a vector owned by the test, which must therefore outlive each use of this backend.
// Exits are accepted but not kept.
class RecordingHistory : public PracticeHistoryBackend {
public:
    explicit RecordingHistory(std::vector<PracticeAnswer>& into) : answers(into) {}
    bool recordAnswer(const PracticeAnswer& a) override {
        answers.push_back(a);
        return true;
    }
    bool recordExit(const LevelExit&) override { return true; }

private:
    std::vector<PracticeAnswer>& answers;
};

// Builds one past answer to a fact. A wrong one gives the result plus 1, so givenAnswer and right
// agree. The level is 3 for each fact, also for those taken from level 1.
PracticeAnswer answered(const LevelCatalogue::Fact& f, bool right, std::int64_t at) {
    PracticeAnswer a;
    a.answeredAtMillis = at;
    a.level = 3;
    a.operation = f.operation;
    a.first = f.first;
    a.second = f.second;
    a.correctResult = f.result;
    a.givenAnswer = right ? f.result : f.result + 1;
    a.right = right;
    a.seconds = 1.5;
    return a;
}

// Binary mode keeps line endings untranslated, so that two reads compare byte for byte. A file
// that can't be opened gives an empty string, which the caller must rule out before comparing.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class PracticeRoundTest : public PlayFixture {
protected:
    // Prepares the clock and the saved progress but does not launch: both have to be in place
    // before the game starts, and each test first chooses its past answers for launchPractice.
    void SetUp() override {
        PlayFixture::SetUp();
        engine::WallClock::getInstance().setSource([] { return engine::WallTime{NOW, 60}; });
        // A child with progress of its own: three levels open, stars and scores in two.
        ASSERT_TRUE(
            engine::FileSettingsBackend(dataDir).save({{LevelCatalogue::UNLOCK_LEVEL_KEY, 3},
                                                       {LevelCatalogue::highScoreKey(1), 287},
                                                       {LevelCatalogue::starsKey(1), 3},
                                                       {LevelCatalogue::highScoreKey(2), 140}}));
    }
    void TearDown() override {
        PlayFixture::TearDown();
        // Can come after the base TearDown because this source captures nothing that could have
        // gone by then.
        engine::WallClock::getInstance().setSource({});
    }

    // Hands over the past answers and the backend before launch, so that the game finds them as it
    // starts, then lets the start settle into the play screen or the title.
    void launchPractice(std::vector<PracticeAnswer> from) {
        practiceFrom = std::move(from);
        history = std::make_unique<RecordingHistory>(recorded);
        launch("en");
        settle();
    }

    std::vector<PracticeAnswer> recorded;
};

TEST_F(PracticeRoundTest, TheRoundIsPlayedAsALevelAndLeavesTheProgressByteForByte) {
    // Yesterday: two facts of level 3 wrong, the rest of levels 1 and 3 right and fast.
    std::vector<PracticeAnswer> past;
    const auto level3 = LevelCatalogue::facts(3);
    for (std::size_t i = 0; i < level3.size(); ++i) {
        // Only facts 4 and 9 are wrong. Adding i milliseconds gives each answer its own time, in
        // rising order.
        past.push_back(answered(level3[i], i != 4 && i != 9, NOW - DAY + static_cast<int>(i)));
    }
    // Asks the scheduler with the same answers, the unlocked level saved in SetUp and the same
    // fixed clock, so the round in the game must match this one.
    const auto expected =
        PracticeScheduler::chooseRound(past, 3, engine::WallClock::getInstance().now());
    launchPractice(past);
    ASSERT_NE(play(), nullptr) << "the game starts on the play screen";
    // Saved once as the game saves, so that the file holds every key before the round.
    GameStartup::enterBackground();
    // Undoes enterBackground, so that the round is played with the game in front again.
    GameStartup::enterForeground();
    const std::string progressBefore = fileBytes(settingsFile());
    // Two unreadable files would compare as equal at the end; this rules that out.
    ASSERT_FALSE(progressBefore.empty());
    EXPECT_EQ(status()->getStartLevel(), PracticeRound::LEVEL);
    EXPECT_TRUE(play()->isMetKeyboard()) << "recall on the keypad";
    ASSERT_EQ(play()->getSommen().size(), expected.size());
    // Names the two missed facts directly, so the expected order doesn't rest on the scheduler's
    // own output alone.
    EXPECT_EQ(play()->getSommen().at(0)->getEerste(), level3[4].first);
    EXPECT_EQ(play()->getSommen().at(1)->getEerste(), level3[9].first);

    answerMany(static_cast<int>(expected.size()), true);
    EXPECT_EQ(countChildren<engine::ParticleSystem>(play()), 1) << "star rain: no mistake";
    // Stops here on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(recorded.size(), expected.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_TRUE(recorded[i].practice);
        EXPECT_EQ(recorded[i].level, PracticeRound::LEVEL);
        EXPECT_EQ(recorded[i].first, expected[i].first);
        EXPECT_EQ(recorded[i].operation, expected[i].operation);
        EXPECT_TRUE(recorded[i].keypad);
    }
    tap(CONTINUE_BUTTON);
    settle();
    ASSERT_NE(results(), nullptr);
    ASSERT_EQ(results()->getSommen().size(), expected.size());
    tap(RekenResult::SELECT_LEVEL_BUTTON_POSITION);
    settle();
    EXPECT_NE(layer("RekenSelectLevel"), nullptr) << "the results lead to the level selection";

    GameStartup::enterBackground(); // the game saves
    // The same save as before the round, so a changed score, star count or unlocked level would
    // show up as different bytes.
    EXPECT_EQ(fileBytes(settingsFile()), progressBefore);
    EXPECT_EQ(status()->getUnlockLevel(), 3);
}

// With nothing to choose, the game must fall back to the title and start no round. Levels 1 and 3
// are answered right one second before the fixed now. Level 2 is open as well but gets no past
// answers, and the notice is expected all the same.
TEST_F(PracticeRoundTest, NothingDueAndNothingNewShowsANoticeOverTheTitle) {
    std::vector<PracticeAnswer> learnt;
    for (int level : {1, 3}) {
        for (const auto& fact : LevelCatalogue::facts(level)) {
            learnt.push_back(answered(fact, true, NOW - 1000));
        }
    }
    launchPractice(learnt);
    ASSERT_NE(layer("RekenIntro"), nullptr) << "the game goes on from the title";
    // The notice is a child of the running scene, not of the title layer, so it is looked up there
    // by tag.
    engine::Node* notice = engine::SceneManager::getInstance().getRunningScene()->getChildByTag(
        PracticeRound::TAG_NOTICE);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(textOf(notice), "Nothing to practise now");
    EXPECT_TRUE(notice->isVisible());
    // Half a second past its time. The notice is hidden but stays in the scene, which the pointer
    // used in the next check relies on.
    advanceSeconds(PracticeRound::NOTICE_SECONDS + 0.5f);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(status()->getStartLevel(), 0);
    // The launch in English shows one text only, so the other languages are asked for by their
    // suffix.
    EXPECT_STREQ(PracticeRound::noticeText("_nl"), "Nu niets te oefenen");
    EXPECT_STREQ(PracticeRound::noticeText("_es"), "Nada que practicar ahora");
}

} // namespace
