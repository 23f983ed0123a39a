/*
 * Builds two lists of image file names in which only the title art and the result banner depend on
 * the language suffix.
 */
#include "game/ScreenImages.h"

namespace {

// The suffix brings its own underscore: "_nl" gives titel_nl.png.
std::string titleArt(const std::string& taal) {
    return "titel" + taal + ".png";
}

} // namespace

std::vector<std::string> ScreenImages::title(const std::string& taal) {
    return {"backeiland.png",
            titleArt(taal),
            "palmboom.png",
            "startselectlevel.png",
            "startselectlevel_zwart.png",
            "GrBackTexture.png",
            "androidsignin.png",
            "androidsignin_zwart.png",
            "androidleaderboard.png",
            "androidleaderboard_zwart.png",
            "androidachievement.png",
            "androidachievement_zwart.png"};
}

// The result banner's name has to agree with the one textsFor picks for the completion overlay:
// "_es" gives result_es.png in both. An unknown suffix is put into the name unchanged here, while
// textsFor falls back to the English banner.
std::vector<std::string> ScreenImages::afterTitle(const std::string& taal) {
    return {// the play screen, its score bar and keypad; the fonts load their accented letters'
            // page with them
            "ravie70_0.png", "ravie70_1.png", "ravie35_0.png", "ravie35_1.png", "scoreback.png",
            "keyboardback.png", "keynumber.png", "exit1.png", "exit2.png", "key0.png", "key1.png",
            "key2.png", "key3.png", "key4.png", "key5.png", "key6.png", "key7.png", "key8.png",
            "key9.png", "keycancel.png", "keyok.png",
            // the level selection
            "levelback.png", "menu.png", "menu_zwart.png", "vorigepagina.png", "volgendepagina.png",
            "pagina.png", "paginazwart.png", "levelschild.png", "levelschildzwart.png",
            "lock150.png", "ster50.png", "sterleeg50.png", "sterglow50.png",
            // a level's end
            "result" + taal + ".png", "score.png", "ster.png"};
}
