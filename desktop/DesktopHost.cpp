/*
 * Runs the game in an SDL window on the desktop. start() prepares the log, folders, video and
 * stores, then hands GameStartup a callback that opens the window. run() alternates between SDL's
 * events, translated into touches, keys and scrolls for the engine's dispatchers, and frame(),
 * which ticks the scene, draws it when it changed and waits for the next slot. A script can drive
 * the same frames through advanceFrames() and the touch and key methods. A change of child tears
 * the game down and starts it again in the same window. shutdown() saves and frees the game while
 * window and context still exist.
 */
#include "desktop/DesktopHost.h"

#include <GLES2/gl2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "desktop/AlsaMessages.h"
#include "desktop/DesktopKeys.h"
#include "desktop/SdlAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/core/KeyDispatcher.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ScrollDispatcher.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Image.h"
#include "host/AssetFolder.h"
#include "host/FolderFamily.h"
#include "host/GameStartup.h"
#include "host/HostEnvironment.h"
#include "host/OutputFile.h"
#include "host/PngWriter.h"
#include "host/SaveWatch.h"
#include "host/SqliteHistory.h"
#include "host/TurnStores.h"

namespace {

// The mouse and the script share one touch; fingers are numbered from 1.
constexpr int MOUSE_TOUCH_ID = 0;
// The longest sleep while minimised: even without events, run() gets back to its failed-save check
// about four times a second.
constexpr Uint32 MINIMISED_WAIT_MS = 250;
const char* const WINDOW_TITLE = "Rekeneiland";
// In the assets folder, as the asset generator draws it for the icon theme.
const char* const WINDOW_ICON = "/icons/hicolor/128x128/apps/rekeneiland.png";
// The bands beside the game's frame: the deep sea of the stand-in art.
constexpr float BAND_RED = 0x0a / 255.0f, BAND_GREEN = 0x8f / 255.0f, BAND_BLUE = 0xb0 / 255.0f;

void setContextAttributes(const engine::GLContextAttrs& attrs, bool openGLES) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // ES 2 first; a desktop GL 2.1 context takes the same calls where ES is missing.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, openGLES
                                                         ? SDL_GL_CONTEXT_PROFILE_ES
                                                         : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, openGLES ? 0 : 1);
}

} // namespace

DesktopHost::DesktopHost(DesktopOptions hostOptions) : options(std::move(hostOptions)) {}

// Takes things down in the reverse order of their making: the game goes while the GL context
// lives, the renderer before its context, the context before the window, and SDL last. Each part
// is tested on its own because start() may have failed halfway.
DesktopHost::~DesktopHost() {
    shutdown();
    if (context != nullptr) {
        renderer.shutdown();
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    // The mixer closes with its backend, before SDL goes.
    engine::AudioEngine::getInstance().setBackend(nullptr);
    if (videoStarted) {
        SDL_Quit();
    }
}

// Settles the data folder and who plays first. An empty defaultDataDir() counts as failure, since
// there is then nowhere to save.
bool DesktopHost::prepareDataDir(std::string& error) {
    dataDir = options.dataDir.empty() ? HostEnvironment::defaultDataDir() : options.dataDir;
    if (dataDir.empty()) {
        error = "no data folder: HOME is not set; give one with --data-dir DIR";
        return false;
    }
    if (!dataFolder.open(dataDir, error)) {
        return false;
    }
    family = std::make_unique<FamilyPlay>(std::make_unique<FolderFamily>(dataDir));
    const int status = family->firstTurn(options.children, firstTurn, error);
    // A non-zero status from firstTurn is kept as it is, say 2, and makes start() fail. A 0 is
    // stored as 1, so that a later step of start() that fails still leaves a failing status
    // behind.
    failureStatus = status != 0 ? status : 1;
    childDir = firstTurn.place;
    return status == 0;
}

// The child's own folder; the data folder while the picker asks who is playing.
const std::string& DesktopHost::windowStateFolder() const {
    return childDir.empty() ? dataDir : childDir;
}

// Opens the stores of the child whose turn it is and puts them in the config, so it must run
// before the config is moved into GameStartup::start. From here on childDir is the new child's,
// and the window's state is saved there too.
void DesktopHost::addTurnBackends(const FamilyPlay::Turn& turn, StartupConfig& config) {
    historyToCheck = TurnStores::open(turn, options.practice, config);
    childDir = turn.place;
    family->prepare(turn, config);
}

// Swaps the running game for another child's. frame() calls it before the tick, so the scenes are
// freed while none of them is being ticked. A closed host returns before takeChange is asked.
void DesktopHost::changeChildIfAsked() {
    FamilyPlay::Turn next;
    if (family == nullptr || closed || !family->takeChange(next)) {
        return;
    }
    enterBackground(); // saves the child playing now
    GameStartup::tearDown();
    // No makeContext is given this time: the window and its GL context stay open across the
    // change, and the frame size is the one the window has now.
    StartupConfig config;
    config.assetsRoot = assetsRoot;
    config.languageCode = chooseLanguage();
    config.frameSize = coordinates.getFrameSize();
    addTurnBackends(next, config);
    std::string error;
    if (GameStartup::start(std::move(config), error) == nullptr) {
        std::fprintf(stderr, "rekeneiland: the game did not start again: %s\n", error.c_str());
        // With the old game torn down there is nothing left to tick. frame() looks at
        // quitRequested straight after this method and returns, and run() then ends.
        quitRequested = true;
        startAgainFailed = true;
        historyToCheck = nullptr;
    } else if (firstFrameShown && historyToCheck != nullptr) {
        historyToCheck->startCheck(); // the window has long shown its first frame
    }
    renderer.forgetLastFrame(); // a new game: its first frame is drawn whatever it shows
}

// The first source with an answer wins: the language option, the locale variables, the desktop's
// first preferred locale, then "en".
std::string DesktopHost::chooseLanguage() const {
    if (!options.language.empty()) {
        return options.language;
    }
    std::string language = HostEnvironment::localeLanguage();
    if (!language.empty()) {
        return language;
    }
    // No locale variables at all: ask the desktop.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends its list with an entry whose language is null, so an empty list shows up here
        // as a null first entry. The text is copied before the list is freed.
        if (locales[0].language != nullptr) {
            language = locales[0].language;
        }
        SDL_free(locales);
    }
    return language.empty() ? "en" : language;
}

bool DesktopHost::makeContext() {
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        return false;
    }
    // Vsync where there is one; the frame timer keeps 60 frames a second either way.
    SDL_GL_SetSwapInterval(1);
    return true;
}

// GameStartup calls this back through config.makeContext. It needs restoreWindowState() to have
// run, because size and full-screen flag come from there, and it fills `frame` with the size the
// game gets to draw in.
bool DesktopHost::openWindow(const engine::GLContextAttrs& attrs, engine::Size& frame,
                             std::string& error) {
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (windowState.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Two attempts, ES first. The window is made anew for the second one, as its pixel format was
    // chosen for the attributes of the first.
    for (bool openGLES : {true, false}) {
        setContextAttributes(attrs, openGLES);
        window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.windowWidth, options.windowHeight, flags);
        if (window != nullptr && makeContext()) {
            break;
        }
        error = std::string("cannot open a window with OpenGL: ") + SDL_GetError();
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
    }
    if (context == nullptr) {
        return false;
    }
    SDL_SetWindowMinimumSize(window, DesktopOptions::MIN_WIDTH, DesktopOptions::MIN_HEIGHT);
    setWindowIcon();
    std::string rendererError;
    if (!renderer.init(rendererError)) {
        error = "cannot draw: " + rendererError;
        return false;
    }
    // The drawable is counted in pixels and the window in points; on a high-density screen an
    // 800x1200 window may have a 1600x2400 drawable. Mouse positions come in points while GL draws
    // in pixels, so coordinates needs both before placeFrame() works out the viewport.
    int width = 0, height = 0, pointsWide = 0, pointsHigh = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    engine::log("Desktop: %dx%d window (%s video), %s", width, height, SDL_GetCurrentVideoDriver(),
                version != nullptr ? version : "unknown GL");
    coordinates.setWindowSize({static_cast<float>(pointsWide), static_cast<float>(pointsHigh)});
    coordinates.setDrawableSize({static_cast<float>(width), static_cast<float>(height)});
    placeFrame();
    frame = coordinates.getFrameSize();
    windowReadyAt = std::chrono::steady_clock::now();
    return true;
}

bool DesktopHost::startVideo(std::string& error) {
    // Touches come from our own finger events, never as mouse clicks made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // Set before the check below, so that the destructor calls SDL_Quit even when that check
    // refuses to go on.
    videoStarted = true;
    // With no display SDL falls back to drawing nowhere: fine for a script, useless for play.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // Only an offscreen driver that nobody asked for is refused. With SDL_VIDEODRIVER=offscreen,
    // or with a script to run, the start goes on.
    if (options.script.empty() && SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0 &&
        (requested == nullptr || SDL_strcmp(requested, "offscreen") != 0)) {
        error = "no display to open a window on ($DISPLAY and $WAYLAND_DISPLAY are empty); "
                "run it as 'xvfb-run -a rekeneiland', or use the headless host";
        return false;
    }
    return true;
}

// The steps depend on each other: the log opens first to catch what follows, the display sizes
// need SDL's video, and the remembered window state needs both the display and the folder found by
// prepareDataDir(). On false, `launched` stays unset and shutdown() does nothing.
bool DesktopHost::start(std::string& error) {
    startedAt = std::chrono::steady_clock::now();
    if (!logOutput.open(options.logFile, error)) {
        return false;
    }
    StartupConfig config;
    config.assetsRoot =
        AssetFolder::find(options.assetsDir, AssetFolder::defaultCandidates(), error);
    if (config.assetsRoot.empty() || !prepareDataDir(error) || !startVideo(error)) {
        return false;
    }
    // Copied before the config is moved away: setWindowIcon() and every later change of child read
    // this member.
    assetsRoot = config.assetsRoot;
    engine::log("Desktop: assets from %s", assetsRoot.c_str());
    int displayWidth = 0, displayHeight = 0;
    largestDisplay(displayWidth, displayHeight);
    if (!options.sizeFitsLargestDisplay(displayWidth, displayHeight, error)) {
        return false;
    }
    restoreWindowState();
    if (const std::string warning = options.unknownLanguageWarning(); !warning.empty()) {
        engine::logWarning("%s", warning.c_str());
    }
    config.languageCode = chooseLanguage();
    addTurnBackends(firstTurn, config);
    // Must come before the audio is opened, since that is when ALSA reports a missing sound card.
    AlsaMessages::sendToLog();
    config.audio = SdlAudioBackend::open();
    // The frame the window will most likely have, for the game's first choice of images.
    const WindowCoordinates::Viewport expected = WindowCoordinates::viewportFor(
        {static_cast<float>(options.windowWidth), static_cast<float>(options.windowHeight)},
        gameShape());
    config.frameSize = {static_cast<float>(expected.width), static_cast<float>(expected.height)};
    config.makeContext = [this](const engine::GLContextAttrs& attrs, engine::Size& frame,
                                std::string& failure) { return openWindow(attrs, frame, failure); };
    if (GameStartup::start(std::move(config), error) == nullptr) {
        return false;
    }
    launched = true;
    return true;
}

// Loops until something sets quitRequested. Events are handled before each frame, so input reaches
// the scene in the tick that follows it.
void DesktopHost::run() {
    while (!quitRequested) {
        noticeFailedSave();
        if (minimised) {
            // Nothing to draw: sleep until the window comes back.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, MINIMISED_WAIT_MS) != 0) {
                handleEvent(event, true);
            }
            continue;
        }
        pumpEvents(true);
        // The events just handled may have closed or minimised the window, so both flags are
        // tested again before a frame is drawn.
        if (!quitRequested && !minimised) {
            frame();
        }
    }
}

void DesktopHost::frame() {
    changeChildIfAsked();
    if (quitRequested) {
        return;
    }
    // Answers given during the history's check go in as soon as it is done.
    if (firstFrameShown && historyToCheck != nullptr && historyToCheck->takeCheckOutcome()) {
        historyToCheck = nullptr;
    }
    // The game advances by a fixed step, not by measured time: after a slow frame it runs late
    // instead of jumping ahead.
    engine::SceneManager::getInstance().tick(FRAME_SECONDS);
    ++framesTicked;
    // A frame that would show what the window shows already is neither drawn nor swapped.
    if (renderer.renderRunningSceneIfChanged()) {
        // The bands are repainted with every drawn frame, because a swap leaves the back buffer's
        // contents undefined.
        drawBands();
        SDL_GL_SwapWindow(window);
        ++framesShown;
        if (!firstFrameShown) {
            noteFirstFrame();
            // In the wait for the second frame, not in some later frame of the title's animation.
            renderer.makePagesWhole();
        }
    }
    // Also reached when nothing was drawn and no swap held the loop up; without this wait a still
    // scene would keep a processor core busy.
    waitForNextFrame();
}

// Paints what the frame leaves free of the drawable. Viewports count y from the top and GL from
// the bottom, hence `bottom`. With a 600x1000 drawable and a 600x900 frame at y 50, bottom is 1000
// - 50 - 900 = 50: one band covers rows 0 to 50, the other starts at 50 + 900 = 950 and is 50
// high. The side bands are 0 wide and are skipped.
void DesktopHost::drawBands() {
    const engine::Size drawable = coordinates.getDrawableSize();
    const WindowCoordinates::Viewport frame = coordinates.getViewport();
    const int wide = static_cast<int>(drawable.width), high = static_cast<int>(drawable.height);
    const int bottom = high - frame.y - frame.height;
    // Left, right, below and above the frame, in GL's pixels from the bottom left.
    const int bands[4][4] = {{0, 0, frame.x, high},
                             {frame.x + frame.width, 0, wide - frame.x - frame.width, high},
                             {frame.x, 0, frame.width, bottom},
                             {frame.x, bottom + frame.height, frame.width, frame.y}};
    glEnable(GL_SCISSOR_TEST);
    glClearColor(BAND_RED, BAND_GREEN, BAND_BLUE, 1);
    for (const auto& band : bands) {
        if (band[2] > 0 && band[3] > 0) {
            glScissor(band[0], band[1], band[2], band[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    // The scissor test would otherwise stay on and clip the next scene to the last band.
    glDisable(GL_SCISSOR_TEST);
}

// The ratio of width to height the frame must keep. Without a view, as for the size estimate in
// start(), 2 to 3 is used.
engine::Size DesktopHost::gameShape() {
    const engine::View* view = engine::SceneManager::getInstance().getView();
    return view != nullptr ? view->getDesignResolutionSize() : engine::Size{2, 3};
}

// Must follow any change of the window or drawable size. The y is turned over for GL: in a
// drawable 1000 high, a frame 900 high at 50 from the top starts 1000 - 50 - 900 = 50 from the
// bottom.
void DesktopHost::placeFrame() {
    coordinates.setShape(gameShape());
    const WindowCoordinates::Viewport frame = coordinates.getViewport();
    const int high = static_cast<int>(coordinates.getDrawableSize().height);
    renderer.setFrameOrigin(frame.x, high - frame.y - frame.height);
}

// One message box a run: a parent who started the game from the menu sees no standard error.
void DesktopHost::noticeFailedSave() {
    // Scripted runs never get the box, as it would block them until somebody pressed its button.
    if (saveFailureShown || !options.script.empty() || SaveWatch::progressKept()) {
        return;
    }
    // Set before the box is shown, so that a box that cannot be shown is not tried again on every
    // pass of run().
    saveFailureShown = true;
    // SDL's box does not wrap lines: they are broken here.
    const std::string text = "Rekeneiland could not save the progress in the folder\n" +
                             windowStateFolder() +
                             "\n\nWhat is played now is not kept.\n"
                             "Make sure that folder can be written to: free some disk space,\n"
                             "or give it back its write permission. Or start Rekeneiland\n"
                             "with --data-dir and another folder.";
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Rekeneiland: progress not saved",
                                 text.c_str(), window) != 0) {
        engine::logWarning("Desktop: cannot show a message box: %s", SDL_GetError());
    }
    renderer.forgetLastFrame(); // the box may have covered the window
}

// How long the start took, for whoever measures it (scripts/bench reads this line).
void DesktopHost::noteFirstFrame() {
    // The history's check is held back until the first frame is on screen, so that it does not
    // lengthen the start being measured here.
    firstFrameShown = true;
    if (historyToCheck != nullptr) {
        historyToCheck->startCheck();
    }
    const auto milliseconds = [](auto from, auto to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    const auto now = std::chrono::steady_clock::now();
    engine::log("Desktop: window ready %.1f ms after the start, first frame %.1f ms after that",
                milliseconds(startedAt, windowReadyAt), milliseconds(windowReadyAt, now));
}

// Keeps frames on a fixed timetable. With a counter of 1,000,000,000 a second and nextFrameAt
// 5,000,000 ahead, it sleeps 5,000,000 * 1000 / 1,000,000,000 = 5 ms. When late by less than one
// interval it does not sleep and only moves the slot on, so the next wait is shorter and the delay
// is made up.
void DesktopHost::waitForNextFrame() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const auto interval = static_cast<Uint64>(static_cast<double>(frequency) * FRAME_SECONDS);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (nextFrameAt > now) {
        SDL_Delay(static_cast<Uint32>((nextFrameAt - now) * 1000 / frequency));
    } else if (now - nextFrameAt > interval) {
        nextFrameAt = now; // far behind (or the first frame): start over rather than rush
    }
    nextFrameAt += interval;
}

void DesktopHost::pumpEvents(bool acceptInput) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event, acceptInput);
    }
}

// Quit and window events count whatever acceptInput says. Only mouse, wheel, keys and fingers are
// dropped when it is false, as during a script's frames, where the real mouse would share touch 0
// with the script.
void DesktopHost::handleEvent(const SDL_Event& event, bool acceptInput) {
    if (event.type == SDL_QUIT) {
        quitRequested = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        handleWindowEvent(event.window);
    } else if (acceptInput) {
        handleInput(event);
    }
}

void DesktopHost::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        followWindowSize(event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        renderer.forgetLastFrame(); // what the window showed may be gone
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Out of sight, as a phone's app in the background: silent, saved, not drawn.
        if (!minimised) {
            minimised = true;
            enterBackground();
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        // SHOWN also arrives for a window that was never hidden; without this test the game would
        // be brought to the foreground without having left it.
        if (minimised) {
            minimised = false;
            enterForeground();
            renderer.forgetLastFrame();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A key held now may be released while another window has the focus, and that release
        // would not arrive here.
        engine::KeyDispatcher::getInstance().cancel();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        quitRequested = true;
        break;
    default:
        break;
    }
}

// Turns pointer, wheel and finger events into calls on the dispatchers. A touch begins only inside
// the frame, but once begun it is followed over the bands as well, so that a drag leaving the
// frame still gets its end.
void DesktopHost::handleInput(const SDL_Event& event) {
    engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
            !mouseDown) {
            const std::optional<engine::Vec2> pressed = coordinates.pressToFrame(
                static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (pressed) { // a press on a band presses nothing
                mouseDown = true;
                lastMousePixel = *pressed;
                touches.touchBegan(MOUSE_TOUCH_ID, lastMousePixel);
            }
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
            // Kept after each move so that cancelTouches() can report where the touch was last.
            lastMousePixel = coordinates.toFrame(static_cast<float>(event.motion.x),
                                                 static_cast<float>(event.motion.y));
            touches.touchMoved(MOUSE_TOUCH_ID, lastMousePixel);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts only after an accepted press: one that began on a band left mouseDown
        // false.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
            mouseDown) {
            mouseDown = false;
            lastMousePixel = coordinates.toFrame(static_cast<float>(event.button.x),
                                                 static_cast<float>(event.button.y));
            touches.touchEnded(MOUSE_TOUCH_ID, lastMousePixel);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event.key);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID) {
            engine::ScrollDispatcher::getInstance().scroll(DesktopKeys::wheelNotches(event.wheel));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const bool known = fingers.count(event.tfinger.fingerId) != 0;
        if (event.type != SDL_FINGERDOWN && !known) {
            break; // began before we were listening, or on a band
        }
        // A finger that lands on a band gets no entry in `fingers`, so its later motion and lift
        // are dropped by the test above. SDL gives finger positions as fractions of the window,
        // not in points.
        if (event.type == SDL_FINGERDOWN &&
            !coordinates.pressFractionToFrame(event.tfinger.x, event.tfinger.y)) {
            break;
        }
        const int id = touchIdFor(event.tfinger.fingerId);
        const engine::Vec2 pixel = coordinates.fractionToFrame(event.tfinger.x, event.tfinger.y);
        fingerPixels[id] = pixel;
        if (event.type == SDL_FINGERDOWN) {
            touches.touchBegan(id, pixel);
        } else if (event.type == SDL_FINGERMOTION) {
            touches.touchMoved(id, pixel);
        } else {
            touches.touchEnded(id, pixel);
            fingers.erase(event.tfinger.fingerId);
            fingerPixels.erase(id);
        }
        break;
    }
    default:
        break;
    }
}

void DesktopHost::handleKey(const SDL_KeyboardEvent& event) {
    // The full-screen key is kept from the game on press and release alike. Repeats are ignored,
    // or holding it down would flip the window back and forth.
    if (DesktopKeys::togglesFullScreen(event.keysym)) {
        if (event.type == SDL_KEYDOWN && event.repeat == 0) {
            toggleFullScreen();
        }
        return;
    }
    const std::string name = DesktopKeys::gameName(event.keysym);
    if (event.type == SDL_KEYDOWN) {
        engine::KeyDispatcher::getInstance().keyDown(name, event.repeat != 0);
    } else {
        engine::KeyDispatcher::getInstance().keyUp(name);
    }
}

// Gives SDL's 64-bit finger ids small numbers that do not clash with the mouse's 0. Numbers are
// not used again: if fingers 1 and 2 are down and 1 lifts and returns, it comes back as 3.
int DesktopHost::touchIdFor(SDL_FingerID finger) {
    auto found = fingers.find(finger);
    if (found != fingers.end()) {
        return found->second;
    }
    const int id = nextFingerId++;
    fingers[finger] = id;
    return id;
}

// Ends every touch begun by mouse or finger at its last known place. With the records cleared, the
// motions and releases that still arrive for them are ignored by handleInput().
void DesktopHost::cancelTouches() {
    engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
    if (mouseDown) {
        mouseDown = false;
        touches.touchCancelled(MOUSE_TOUCH_ID, lastMousePixel);
    }
    for (const auto& [id, pixel] : fingerPixels) {
        touches.touchCancelled(id, pixel);
    }
    fingers.clear();
    fingerPixels.clear();
}

// Compares by area: 2560x1440 (3,686,400) beats 1920x1080 (2,073,600), and of equal displays the
// first one stays. Both results are 0 when no display gives its bounds.
void DesktopHost::largestDisplay(int& width, int& height) {
    width = height = 0;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(display, &bounds) == 0 &&
            static_cast<long>(bounds.w) * bounds.h > static_cast<long>(width) * height) {
            width = bounds.w;
            height = bounds.h;
        }
    }
}

// The size and full-screen state of the last run, unless --size asks for a size; either shrunk
// to the display the window opens on before it is shown (and so before it is saved).
void DesktopHost::restoreWindowState() {
    windowState = {options.windowWidth, options.windowHeight, false};
    WindowState remembered;
    const bool restored = !options.sizeGiven && WindowState::load(windowStateFolder(), remembered);
    if (restored) {
        windowState = remembered;
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        // Without usable bounds, fittedInto() is asked with 0 by 0.
        usable = {0, 0, 0, 0};
    }
    const WindowState fitted = windowState.fittedInto(usable.w, usable.h);
    if (fitted.width != windowState.width || fitted.height != windowState.height) {
        engine::log("Desktop: %dx%d does not fit the display's %dx%d, shrunk to %dx%d",
                    windowState.width, windowState.height, usable.w, usable.h, fitted.width,
                    fitted.height);
    }
    windowState = fitted;
    // Written back to the options because openWindow() and the expected frame size in start() read
    // the size there.
    options.windowWidth = windowState.width;
    options.windowHeight = windowState.height;
    if (restored) {
        engine::log("Desktop: the window as last left, %dx%d%s", windowState.width,
                    windowState.height, windowState.fullScreen ? ", full screen" : "");
    }
}

void DesktopHost::rememberWindowState() {
    if (window == nullptr) {
        return;
    }
    // Only the full-screen state is read now. Width and height are those followWindowSize() last
    // noted outside full screen, so leaving from full screen still remembers the size of the
    // window.
    windowState.fullScreen = isFullScreen();
    std::string error;
    if (!windowState.save(windowStateFolder(), error)) {
        engine::logWarning("Desktop: the window's size is not remembered: %s", error.c_str());
    }
}

void DesktopHost::setWindowIcon() {
    const std::string path = assetsRoot + WINDOW_ICON;
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    engine::Image icon;
    // The stream is in a failed state when the file could not be opened. A missing or unreadable
    // icon costs a warning, not the start.
    if (!file || !engine::Image::decodePng(bytes, icon)) {
        engine::logWarning("Desktop: no window icon at %s", path.c_str());
        return;
    }
    // The surface borrows the pixels of `icon` without copying them, so `icon` must outlive it. A
    // row takes width * 4 bytes: 512 for an icon 128 wide. SDL_SetWindowIcon makes its own copy,
    // after which the surface can go.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        engine::logWarning("Desktop: no window icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

bool DesktopHost::isFullScreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit, one of them shared with plain
    // full screen, so the whole mask is compared instead of testing for non-zero.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                    SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Changes only the window. The new size comes back as a SIZE_CHANGED event, and followWindowSize()
// fits the frame to it.
void DesktopHost::toggleFullScreen() {
    const bool wanted = !isFullScreen();
    if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::logWarning("Desktop: cannot change to %s: %s", wanted ? "full screen" : "a window",
                           SDL_GetError());
    }
}

void DesktopHost::followWindowSize(int windowWidth, int windowHeight) {
    engine::View* view = engine::SceneManager::getInstance().getView();
    if (window == nullptr || view == nullptr || windowWidth <= 0 || windowHeight <= 0) {
        return; // a minimised window may report no size at all; the game keeps its last frame
    }
    // The drawable keeps the window's ratio of pixels to points (high-density screens).
    int pixelsWide = 0, pixelsHigh = 0, pointsWide = 0, pointsHigh = 0;
    SDL_GL_GetDrawableSize(window, &pixelsWide, &pixelsHigh);
    SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
    // With a window 800 points and 1600 pixels wide the ratio is 2, so a new size of 1000x700
    // points gives a drawable of 2000x1400. A ratio of 1 avoids dividing by zero when no size is
    // known.
    const float ratio = pointsWide > 0 && pixelsWide > 0
                            ? static_cast<float>(pixelsWide) / static_cast<float>(pointsWide)
                            : 1.0f;
    const engine::Size drawable{std::round(static_cast<float>(windowWidth) * ratio),
                                std::round(static_cast<float>(windowHeight) * ratio)};
    coordinates.setWindowSize({static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
    coordinates.setDrawableSize(drawable);
    placeFrame();
    view->setFrameSize(coordinates.getFrameSize());
    // In full screen the size is the display's: a window of 800x1200 taken to 1920x1080 keeps
    // 800x1200 as the size to go back to and to save.
    if (!isFullScreen()) {
        windowState.width = windowWidth;
        windowState.height = windowHeight;
    }
}

engine::Vec2 DesktopHost::designToFrame(engine::Vec2 design) const {
    const engine::View* view = engine::SceneManager::getInstance().getView();
    return view != nullptr ? view->designToFrame(design) : design;
}

// Runs a script's frames at the same pace as play. It stops early once quitting is asked for, so
// fewer frames than requested may pass.
void DesktopHost::advanceFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested; ++i) {
        pumpEvents(false);
        frame();
    }
}

// Takes design coordinates, which do not depend on the window's size, and turns them into the
// frame pixels the dispatcher expects.
void DesktopHost::touchDown(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchBegan(MOUSE_TOUCH_ID, designToFrame(design));
}

void DesktopHost::touchMove(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchMoved(MOUSE_TOUCH_ID, designToFrame(design));
}

void DesktopHost::touchUp(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchEnded(MOUSE_TOUCH_ID, designToFrame(design));
}

void DesktopHost::keyDown(const std::string& name) {
    engine::KeyDispatcher::getInstance().keyDown(name);
}

void DesktopHost::keyUp(const std::string& name) {
    engine::KeyDispatcher::getInstance().keyUp(name);
}

void DesktopHost::wheel(float notches) {
    engine::ScrollDispatcher::getInstance().scroll(notches);
}

// Held touches and keys are cancelled first, while the game is still in the foreground to receive
// it; only then is the game told to go to the background.
void DesktopHost::enterBackground() {
    cancelTouches();
    engine::KeyDispatcher::getInstance().cancel();
    GameStartup::enterBackground();
}

void DesktopHost::enterForeground() {
    GameStartup::enterForeground();
}

bool DesktopHost::writeDump(const std::string& path, std::string& error) const {
    return OutputFile::write(path, engine::SceneDump::dumpRunningScene() + "\n", error);
}

bool DesktopHost::screenshot(const std::string& path, std::string& error) {
    if (context == nullptr) {
        error = "screenshot: no window";
        return false;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // Drawn afresh whether or not the scene changed, and read back without a swap, after which the
    // back buffer's contents would be undefined. The picture covers the whole drawable, bands
    // included.
    renderer.renderRunningScene();
    drawBands();
    return PngWriter::write(path, width, height, engine::GLRenderer::readPixels(width, height),
                            error);
}

// Does its work once, and only after a successful start, so the destructor may call it again. The
// window's state is read first, while the window still exists, and the game must save in
// enterBackground() before tearDown() frees it.
void DesktopHost::shutdown() {
    if (!launched || closed) {
        return;
    }
    closed = true;
    engine::log("Desktop: %ld frames ticked, %ld of them drawn (the rest showed no change)",
                framesTicked, framesShown);
    rememberWindowState();
    // Closing the window is leaving the app: the progress is saved, then the game is freed.
    enterBackground();
    GameStartup::tearDown();
}
