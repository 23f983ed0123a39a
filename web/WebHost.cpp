#include "web/WebHost.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/KeyDispatcher.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ScrollDispatcher.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/services/TextureCache.h"
#include "game/PracticeRound.h"
#include "game/RekenApp.h"
#include "host/GameStartup.h"
#include "web/BrowserFamily.h"
#include "web/BrowserImageDecoder.h"
#include "web/DurableSettingsBackend.h"
#include "web/IndexedDbHistoryBackend.h"
#include "web/LocalStorageSettingsBackend.h"
#include "web/ReportInput.h"
#include "web/WebAudioBackend.h"

extern "C" {
char* rekenPageLanguage();
void rekenPageInstallInput();
void rekenPageFirstFrame();
int rekenPageStartFrame(int* width, int* height);
void rekenPageLog(int level, const char* text);
void rekenStorageAskPersistence();
void rekenHistoryUseChild(int id);
char* rekenPracticeHistory();
void rekenPageShowNotice(const char* text, double seconds);
}

namespace {

constexpr double SNAP_MS = 1.0;

void runFrame() {
    WebHost::getInstance().frame();
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    WebHost::getInstance().setHidden(event->hidden != 0);
    return EM_FALSE;
}

// The page made the canvas's context before the game came (index.html), and the browser hands
// the game that one: its attributes are meant to be the game's.
void warnIfOtherAttributes(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context,
                           const EmscriptenWebGLContextAttributes& wanted) {
    EmscriptenWebGLContextAttributes got;
    if (emscripten_webgl_get_context_attributes(context, &got) != EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    const bool same = got.alpha == wanted.alpha && got.depth == wanted.depth &&
                      got.stencil == wanted.stencil && got.antialias == wanted.antialias &&
                      got.premultipliedAlpha == wanted.premultipliedAlpha &&
                      got.preserveDrawingBuffer == wanted.preserveDrawingBuffer;
    if (!same) {
        engine::logWarning("WebHost: the canvas's WebGL context has other attributes than the "
                           "game asks for (alpha %d, depth %d, stencil %d, antialias %d)",
                           got.alpha, got.depth, got.stencil, got.antialias);
    }
}

std::string browserLanguage() {
    char* language = rekenPageLanguage();
    std::string code = language != nullptr ? language : "en";
    std::free(language);
    return code;
}

// The answers of the history when the page asked for a practice round (./?practice).
std::optional<std::vector<PracticeAnswer>> practiceAsked() {
    char* lines = rekenPracticeHistory();
    if (lines == nullptr) {
        return std::nullopt;
    }
    std::vector<PracticeAnswer> answers = ReportInput::parse(lines).answers;
    std::free(lines);
    return answers;
}

} // namespace

WebHost& WebHost::getInstance() {
    static WebHost host;
    return host;
}

int WebHost::ticksForElapsed(double elapsedMs, double& carry) {
    if (!(elapsedMs > 0)) {
        return 0;
    }
    if (std::fabs(elapsedMs - TICK_MS) < SNAP_MS) {
        elapsedMs = TICK_MS;
    }
    carry += elapsedMs;
    int ticks = static_cast<int>(carry / TICK_MS);
    carry -= ticks * TICK_MS;
    if (ticks > MAX_TICKS_PER_FRAME) {
        ticks = MAX_TICKS_PER_FRAME;
        carry = 0;
    }
    return ticks;
}

engine::Size WebHost::canvasPixelSize() const {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(CANVAS, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    return {static_cast<float>(std::max(1.0, std::round(cssWidth * ratio))),
            static_cast<float>(std::max(1.0, std::round(cssHeight * ratio)))};
}

// The canvas holds as many pixels as the screen shows at its size, so it stays crisp on
// high-density screens; the engine's frame follows every change.
void WebHost::followCanvasSize() {
    useFrameSize(canvasPixelSize());
}

void WebHost::useFrameSize(engine::Size wanted) {
    if (wanted.width == frameSize.width && wanted.height == frameSize.height) {
        return;
    }
    frameSize = wanted;
    // Setting a canvas's size, even to the one it has, makes the browser set up its drawing
    // buffer again; the page gives the canvas its starting size itself.
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(CANVAS, &width, &height);
    if (width != static_cast<int>(wanted.width) || height != static_cast<int>(wanted.height)) {
        emscripten_set_canvas_element_size(CANVAS, static_cast<int>(wanted.width),
                                           static_cast<int>(wanted.height));
    }
    if (engine::View* view = engine::SceneManager::getInstance().getView()) {
        view->setFrameSize(wanted);
    }
    resized = true;
}

bool WebHost::createContext(const engine::GLContextAttrs& wanted, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // index.html asks for the same when it makes the context.
    attributes.alpha = EM_FALSE;
    attributes.depth = wanted.depthBits > 0;
    attributes.stencil = wanted.stencilBits > 0;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    // The renderer draws with WebGL 1 alone; asking the browser for every extension takes
    // tens of milliseconds of the first frame.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(CANVAS, &attributes);
    if (context <= 0) {
        error = "This browser cannot show the game: WebGL is not available or switched off.";
        return false;
    }
    warnIfOtherAttributes(context, attributes);
    emscripten_webgl_make_context_current(context);
    std::string failure;
    renderer.setFreshTexturesCleared(true); // WebGL's rule
    if (!renderer.init(failure)) {
        error = "The game cannot draw in this browser: " + failure;
        return false;
    }
    return true;
}

bool WebHost::start(std::string& error) {
    engine::setLogSink([](engine::LogLevel level, const std::string& line) {
        rekenPageLog(static_cast<int>(level), line.c_str());
    });
    // The game starts with the frame the page downloaded the assets for; the first frame then
    // follows the canvas as it is.
    int pageWidth = 0, pageHeight = 0;
    if (rekenPageStartFrame(&pageWidth, &pageHeight) != 0) {
        useFrameSize({static_cast<float>(pageWidth), static_cast<float>(pageHeight)});
    } else {
        followCanvasSize();
    }

    rekenStorageAskPersistence();
    // No threads here: the browser decodes ahead instead of the worker pool.
    engine::TextureCache::getInstance().setAheadDecoder(std::make_unique<BrowserImageDecoder>());
    family = std::make_unique<FamilyPlay>(std::make_unique<BrowserFamily>());
    FamilyPlay::Turn turn;
    if (family->firstTurn(ChildOptions{}, turn, error) != 0 || !startTurn(turn, true, error)) {
        return false;
    }
    if (practiceStarted && PracticeRound::getInstance().getFacts().empty()) {
        rekenPageShowNotice(PracticeRound::noticeText(RekenApp::taalStringFor(browserLanguage())),
                            PracticeRound::NOTICE_SECONDS);
    }

    rekenPageInstallInput();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
    emscripten_set_main_loop(runFrame, 0, EM_FALSE);
    return true;
}

bool WebHost::startTurn(const FamilyPlay::Turn& turn, bool first, std::string& error) {
    StartupConfig config;
    config.assetsRoot = ASSETS_ROOT;
    config.languageCode = browserLanguage();
    config.frameSize = frameSize;
    // At the picker nobody's progress is open: the game keeps its values in memory.
    if (!turn.picker) {
        const std::string prefix = BrowserFamily::settingsPrefixOf(turn.place);
        config.settings = std::make_unique<DurableSettingsBackend>(
            prefix, std::make_unique<LocalStorageSettingsBackend>(prefix));
        rekenHistoryUseChild(std::atoi(turn.place.c_str()));
        config.history = std::make_unique<IndexedDbHistoryBackend>();
    }
    // The page reads the history of a round asked for before the game starts: the history kept
    // before there were children, so only that child's first start plays it.
    if (first && !turn.picker && turn.place == "0") {
        config.practiceFrom = practiceAsked();
        practiceStarted = config.practiceFrom.has_value();
    }
    family->prepare(turn, config);
    if (first) {
        config.audio = std::make_unique<WebAudioBackend>();
        config.makeContext = [this](const engine::GLContextAttrs& attrs, engine::Size&,
                                    std::string& failure) { return createContext(attrs, failure); };
    }
    return GameStartup::start(std::move(config), error) != nullptr;
}

void WebHost::changeChildIfAsked() {
    FamilyPlay::Turn next;
    if (family == nullptr || !family->takeChange(next)) {
        return;
    }
    engine::KeyDispatcher::getInstance().cancel();
    GameStartup::enterBackground(); // saves the child playing now
    GameStartup::tearDown();
    std::string error;
    if (!startTurn(next, false, error)) {
        rekenPageLog(static_cast<int>(engine::LogLevel::Error),
                     ("the game did not start again: " + error).c_str());
    }
    resized = true;
}

void WebHost::frame() {
    const double started = emscripten_get_now();
    if (firstFrameShown && !pagesMadeWhole) {
        // The first frame went to the screen as its callback returned: now, before the second,
        // rather than in some later frame of the title's animation.
        renderer.makePagesWhole();
        pagesMadeWhole = true;
    }
    followCanvasSize();
    const double elapsed = lastFrameMs < 0 ? TICK_MS : started - lastFrameMs;
    lastFrameMs = started;
    int ticks = ticksForElapsed(elapsed, carryMs);
    if (held) {
        ticks = stepsAsked;
        stepsAsked = 0;
    }
    if (ticks > 0) {
        changeChildIfAsked();
    }
    engine::SceneManager& manager = engine::SceneManager::getInstance();
    for (int i = 0; i < ticks; ++i) {
        manager.tick(static_cast<float>(TICK_MS / 1000.0));
    }
    // A 120 Hz screen gets a new picture only when time moved on (or the size changed).
    if (ticks > 0 || resized || !firstFrameShown) {
        render();
    }
    const double spent = emscripten_get_now() - started;
    ++statFrames;
    statTicks += static_cast<std::uint64_t>(ticks);
    statTotalMs += spent;
    statMaxMs = std::max(statMaxMs, spent);
}

void WebHost::render() {
    renderer.renderRunningScene();
    resized = false;
    if (!firstFrameShown) {
        firstFrameShown = true;
        rekenPageFirstFrame();
    }
}

void WebHost::pointer(PointerPhase phase, int id, engine::Vec2 framePixel) {
    engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
    switch (phase) {
    case PointerPhase::Down:
        touches.touchBegan(id, framePixel);
        break;
    case PointerPhase::Move:
        touches.touchMoved(id, framePixel);
        break;
    case PointerPhase::Up:
        touches.touchEnded(id, framePixel);
        break;
    case PointerPhase::Cancel:
        touches.touchCancelled(id, framePixel);
        break;
    }
}

void WebHost::key(KeyPhase phase, const std::string& name) {
    switch (phase) {
    case KeyPhase::Down:
    case KeyPhase::Repeat:
        engine::KeyDispatcher::getInstance().keyDown(name, phase == KeyPhase::Repeat);
        break;
    case KeyPhase::Up:
        engine::KeyDispatcher::getInstance().keyUp(name);
        break;
    case KeyPhase::LetGo:
        engine::KeyDispatcher::getInstance().cancel();
        break;
    }
}

void WebHost::wheel(float notches) {
    engine::ScrollDispatcher::getInstance().scroll(notches);
}

void WebHost::setHidden(bool nowHidden) {
    if (nowHidden == hidden) {
        return;
    }
    hidden = nowHidden;
    if (hidden) {
        engine::KeyDispatcher::getInstance().cancel();
        GameStartup::enterBackground();
        return;
    }
    GameStartup::enterForeground();
    // The hidden time is not played back.
    lastFrameMs = -1;
    carryMs = 0;
}

void WebHost::setHeld(bool on) {
    held = on;
    stepsAsked = 0;
    carryMs = 0;
}

void WebHost::step(int ticks) {
    if (held && ticks > 0) {
        stepsAsked += ticks;
    }
}

std::string WebHost::frameStatsJson() const {
    const double mean = statFrames > 0 ? statTotalMs / static_cast<double>(statFrames) : 0;
    return engine::format("{\"frames\":%llu,\"ticks\":%llu,\"meanMs\":%.4f,\"maxMs\":%.4f}",
                          static_cast<unsigned long long>(statFrames),
                          static_cast<unsigned long long>(statTicks), mean, statMaxMs);
}

void WebHost::resetFrameStats() {
    statFrames = 0;
    statTicks = 0;
    statTotalMs = 0;
    statMaxMs = 0;
}
