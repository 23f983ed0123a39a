#include <emscripten/emscripten.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/SceneDump.h"
#include "engine/services/TextureCache.h"
#include "game/RekenKeyLayer.h"
#include "game/RekenSelectLevel.h"
#include "game/RekenTafelLayer.h"
#include "web/WebHost.h"

extern "C" {

void rekenPageShowError(const char* message);

// Called by the page (web/library_reken.js and index.html); kept out of dead-code removal.
EMSCRIPTEN_KEEPALIVE void rekenPointer(int phase, int id, float x, float y) {
    if (phase < 0 || phase > static_cast<int>(WebHost::PointerPhase::Cancel)) {
        return;
    }
    WebHost::getInstance().pointer(static_cast<WebHost::PointerPhase>(phase), id, {x, y});
}

EMSCRIPTEN_KEEPALIVE void rekenKey(int phase, const char* name) {
    if (phase < 0 || phase > static_cast<int>(WebHost::KeyPhase::LetGo) || name == nullptr) {
        return;
    }
    WebHost::getInstance().key(static_cast<WebHost::KeyPhase>(phase), name);
}

EMSCRIPTEN_KEEPALIVE void rekenWheel(float notches) {
    WebHost::getInstance().wheel(notches);
}

EMSCRIPTEN_KEEPALIVE void rekenPageHidden() {
    WebHost::getInstance().setHidden(true);
}

// The running scene as the headless host dumps it. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* rekenDumpScene() {
    static std::string dump;
    dump = engine::SceneDump::dumpRunningScene();
    return dump.c_str();
}

// The game's tags and button places that bots and tests rely on, from the game's own headers.
EMSCRIPTEN_KEEPALIVE const char* rekenGameConstants() {
    static const std::string constants = engine::format(
        "{\"TAG_TIMER\":%d,\"TAG_PROGRESS\":%d,\"TAG_QUESTION\":%d,\"TAG_FIRST_CHOICE\":%d,"
        "\"CHOICE_COUNT\":%d,\"TAG_FIRST_KEY\":%d,\"KEY_OK\":%d,\"KEY_CANCEL\":%d,"
        "\"TAG_STARS_TOTAL\":%d,\"TAG_POINTS_TOTAL\":%d}",
        RekenTafelLayer::TAG_TIMER, RekenTafelLayer::TAG_PROGRESS, RekenTafelLayer::TAG_QUESTION,
        RekenTafelLayer::TAG_FIRST_CHOICE, RekenTafelLayer::CHOICE_COUNT,
        RekenKeyLayer::TAG_FIRST_KEY, RekenKeyLayer::KEY_OK, RekenKeyLayer::KEY_CANCEL,
        RekenSelectLevel::TAG_STARS_TOTAL, RekenSelectLevel::TAG_POINTS_TOTAL);
    return constants.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* rekenFrameStats() {
    static std::string stats;
    stats = WebHost::getInstance().frameStatsJson();
    return stats.c_str();
}

// Images the game decoded itself because no decode ahead had them (tests).
EMSCRIPTEN_KEEPALIVE int rekenImagesDecodedOnDemand() {
    return static_cast<int>(engine::TextureCache::getInstance().getDecodedOnDemandCount());
}

EMSCRIPTEN_KEEPALIVE void rekenResetFrameStats() {
    WebHost::getInstance().resetFrameStats();
}

EMSCRIPTEN_KEEPALIVE void rekenHold(int on) {
    WebHost::getInstance().setHeld(on != 0);
}

EMSCRIPTEN_KEEPALIVE void rekenStep(int ticks) {
    WebHost::getInstance().step(ticks);
}

} // extern "C"

int main() {
    std::string error;
    if (!WebHost::getInstance().start(error)) {
        rekenPageShowError(error.c_str());
        return 1;
    }
    return 0;
}
