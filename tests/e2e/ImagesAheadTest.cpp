// The images of the title are decoded while the host makes its window, and those of the screens
// after it while the title shows: opening the title, the level selection and a level then
// decodes nothing on the spot, in every language.
#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "engine/scene/BitmapFont.h"
#include "engine/services/TextureCache.h"
#include "game/RekenIntro.h"
#include "game/ScreenImages.h"

namespace {

class ImagesAheadTest : public GameFixture {
protected:
    // As in a new process: nothing decoded yet.
    static void forgetDecodedImages() {
        engine::TextureCache::getInstance().removeAllTextures();
        engine::BitmapFont::removeAllFonts();
    }
};

TEST_F(ImagesAheadTest, TheTitleTheLevelSelectionAndALevelDecodeNothingOnTheSpot) {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const char* language : {"en", "nl", "es"}) {
        SCOPED_TRACE(language);
        quitGame();
        forgetDecodedImages();
        const std::size_t before = cache.getDecodedOnDemandCount();
        launch(language);
        advance(30);
        EXPECT_EQ(cache.getDecodedOnDemandCount(), before) << "the title";
        EXPECT_GT(cache.size(), 5u);

        tap(RekenIntro::START_BUTTON_POSITION);
        advanceSeconds(3);
        ASSERT_NE(layer("RekenSelectLevel"), nullptr);
        EXPECT_EQ(cache.getDecodedOnDemandCount(), before) << "the level selection";

        startLevel(1);
        advanceSeconds(1);
        ASSERT_NE(layer("RekenTafelLayer"), nullptr);
        EXPECT_EQ(cache.getDecodedOnDemandCount(), before) << "the play screen";
    }
}

// A name that is not an asset would only be skipped, and its screen would decode on the spot.
TEST_F(ImagesAheadTest, EveryListedImageIsAnAssetInBothSizes) {
    for (const char* taal : {"_en", "_nl", "_es"}) {
        for (const auto& list : {ScreenImages::title(taal), ScreenImages::afterTitle(taal)}) {
            for (const std::string& name : list) {
                for (const char* folder : {"hd", "sd"}) {
                    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(REKEN_ASSETS_DIR) +
                                                                 "/" + folder + "/" + name))
                        << folder << "/" << name;
                }
            }
        }
    }
}

} // namespace
