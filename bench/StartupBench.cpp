// How long the player waits at starts, and what a frame costs, on this machine: launch to the
// first drawn frame, the first level start after launch and a later one, and the busiest
// screen's update. Each figure is printed with its ratio to a reference measured in the same
// run (decoding one known image, an empty frame), and written as JSON with --json FILE.
// Drawn offscreen at 640 x 960 on the machine's GL (software GL on Mesa here).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

#include "bench/RealGame.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Scene.h"
#include "engine/services/Assets.h"
#include "engine/services/Image.h"
#include "engine/services/TextureCache.h"
#include "game/LevelCatalogue.h"
#include "game/RekenIntro.h"
#include "game/RekenSelectLevel.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"
#include "offscreen/OffscreenGL.h"

namespace {

// Counts calls to operator new and never goes down, so a user takes the difference of two
// readings. Both counters are constant-initialised and therefore ready for allocations made before
// main.
std::atomic<long> allocations{0};
// Bytes held through operator new: the game's and the engine's own heap, not the GL driver's
// (software GL keeps its textures in the process heap too).
std::atomic<long long> liveBytes{0};

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count averages the middle
// two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. No samples give 0.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One line of the report. An empty reference also decides the output form: no ratio is printed or
// written for it.
struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    std::string reference; // empty: a plain figure, or a reference itself
    double ratio = 0;
    bool isReference = false;
};

// Keeps the figures in the order they were added, which is also the order of both outputs.
class Report {
public:
    void reference(const std::string& name, double value, const std::string& unit) {
        figures.push_back({name, value, unit, "", 0, true});
    }
    void plain(const std::string& name, double value, const std::string& unit) {
        figures.push_back({name, value, unit, "", 0, false});
    }
    // Looks the reference up among the figures already added, so it must be reported first. A
    // value of 30 against a reference of 6 gets the ratio 5; an unknown or zero reference gives 0
    // instead of a division by zero.
    void figure(const std::string& name, double value, const std::string& unit,
                const std::string& referenceName) {
        double base = 0;
        for (const Figure& f : figures) {
            if (f.name == referenceName) {
                base = f.value;
            }
        }
        figures.push_back({name, value, unit, referenceName, base > 0 ? value / base : 0, false});
    }
    void print() const {
        for (const Figure& f : figures) {
            if (f.reference.empty()) {
                std::printf("%-34s %12.4f %-4s%s\n", f.name.c_str(), f.value, f.unit.c_str(),
                            f.isReference ? " (reference)" : "");
            } else {
                std::printf("%-34s %12.4f %-4s %10.3f x %s\n", f.name.c_str(), f.value,
                            f.unit.c_str(), f.ratio, f.reference.c_str());
            }
        }
    }
    // Writes one object keyed by figure name. Names and units go out as they stand, so they must
    // need no JSON escaping.
    bool writeJson(const std::string& path) const {
        FILE* out = std::fopen(path.c_str(), "w");
        if (out == nullptr) {
            return false;
        }
        std::fprintf(out, "{\n");
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const Figure& f = figures[i];
            std::fprintf(out, "  \"%s\": {\"value\": %.6g, \"unit\": \"%s\"", f.name.c_str(),
                         f.value, f.unit.c_str());
            if (!f.reference.empty()) {
                std::fprintf(out, ", \"reference\": \"%s\", \"ratio\": %.6g", f.reference.c_str(),
                             f.ratio);
            }
            // JSON allows no comma after the last member.
            std::fprintf(out, "}%s\n", i + 1 < figures.size() ? "," : "");
        }
        std::fprintf(out, "}\n");
        // Closing flushes what is still buffered, so a write that fails only here also makes the
        // result false.
        return std::fclose(out) == 0;
    }

private:
    std::vector<Figure> figures;
};

// Every launch starts as a fresh process would: no image and no font decoded yet.
void forgetDecodedAssets() {
    // Callers quit the game first, so no running scene is using these textures and fonts when the
    // caches are emptied.
    engine::TextureCache::getInstance().removeAllTextures();
    engine::BitmapFont::removeAllFonts();
}

// Times the PNG decoding alone: the file is read once beforehand and each pass decodes into a new
// image. If the file cannot be read the result is 0, and figures set against it then show a ratio
// of 0.
double decodeReference(int repeats) {
    std::string bytes;
    engine::Assets::getInstance().setRootFolder(REKEN_ASSETS_DIR);
    engine::Assets::getInstance().setSearchPaths({"hd"});
    if (!engine::Assets::getInstance().readFile("levelback.png", bytes)) {
        return 0;
    }
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        engine::Image image;
        times.push_back(millisecondsOf([&] { engine::Image::decodePng(bytes, image); }));
    }
    return median(times);
}

void drawFrame(OffscreenGL& gl, RealGame& game) {
    game.advance(1);
    gl.renderRunningScene();
    // Waits for GL to complete the frame; without it a timing would cover little more than handing
    // over the commands.
    gl.finish();
}

// As the headless host starts (its first frame is a tick, nothing drawn), or with the frame
// drawn and finished by GL.
bool launchToFirstFrame(OffscreenGL* gl, RealGame& game, int repeats, double& result,
                        std::string& error) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        // Ending the previous game and emptying the caches happen outside the timed work, so each
        // sample holds a launch and its first frame only. The last game is left running for the
        // caller.
        game.quit();
        forgetDecodedAssets();
        bool launched = false;
        times.push_back(millisecondsOf([&] {
            launched = game.launch(error);
            if (launched && gl != nullptr) {
                drawFrame(*gl, game);
            } else if (launched) {
                game.advance(1);
            }
        }));
        if (!launched) {
            return false;
        }
    }
    result = median(times);
    return true;
}

// Covers building the play scene, switching to it and the first tick and draw. The level goes into
// the status before scene() is called, since scene() takes no level. The game must be launched, as
// status() is used unchecked.
double levelStart(OffscreenGL& gl, RealGame& game, int level) {
    return millisecondsOf([&] {
        game.status()->setStartLevel(level);
        engine::SceneManager::getInstance().replaceScene(RekenTafelLayer::scene());
        drawFrame(gl, game);
    });
}

// The first level after a launch whose title showed for a second, then a later level.
bool levelStarts(OffscreenGL& gl, RealGame& game, int repeats, double& first, double& later,
                 std::string& error) {
    std::vector<double> firsts, laters;
    for (int i = 0; i < repeats; ++i) {
        game.quit();
        forgetDecodedAssets();
        if (!game.launch(error)) {
            return false;
        }
        // The title is drawn, not just ticked, so the work of its first drawing is done before the
        // level start is timed.
        for (int frame = 0; frame < 60; ++frame) {
            drawFrame(gl, game);
        }
        firsts.push_back(levelStart(gl, game, 1));
        // Level 1 runs for 60 undrawn frames before level 2 starts; the caches are kept, which is
        // what separates the later start from the first.
        game.advanceSeconds(1.0f);
        laters.push_back(levelStart(gl, game, 2));
    }
    first = median(firsts);
    later = median(laters);
    return true;
}

// The two times are medians, the allocations a mean over the update pass, and the draw calls those
// of the last frame drawn.
struct FrameCost {
    double updateMicroseconds = 0;
    double frameMicroseconds = 0;
    double allocationsPerFrame = 0;
    int drawCalls = 0;
};

// Makes two passes, so the screen moves on by twice the given frames. The first only ticks and
// yields the update time and allocations; the second ticks and draws. Keeping them apart leaves
// the renderer's allocations out of the count. The number of frames must be above zero.
FrameCost measureFrames(OffscreenGL& gl, RealGame& game, int frames) {
    std::vector<double> updates, wholeFrames;
    // Room is reserved before the counter is read, so storing the samples adds no allocations of
    // its own to the count.
    updates.reserve(static_cast<std::size_t>(frames));
    wholeFrames.reserve(static_cast<std::size_t>(frames));
    const long allocationsBefore = allocations.load();
    for (int i = 0; i < frames; ++i) {
        // Milliseconds times 1000 gives microseconds.
        updates.push_back(1000.0 * millisecondsOf([&] { game.advance(1); }));
    }
    FrameCost cost;
    cost.allocationsPerFrame = static_cast<double>(allocations.load() - allocationsBefore) / frames;
    for (int i = 0; i < frames; ++i) {
        wholeFrames.push_back(1000.0 * millisecondsOf([&] {
                                  game.advance(1);
                                  gl.renderRunningScene();
                                  gl.finish();
                              }));
    }
    cost.updateMicroseconds = median(updates);
    cost.frameMicroseconds = median(wholeFrames);
    cost.drawCalls = gl.getRenderer().getDrawCallCount();
    return cost;
}

// The heap in use after a tour of the screens, every frame drawn: the title, the level
// selection, a level, and back.
struct Heap {
    double wholeMegabytes = 0; // everything malloc holds, the GL driver's share included
    double ownMegabytes = 0;   // through operator new
};

bool heapAfterTour(OffscreenGL& gl, RealGame& game, Heap& heap, std::string& error) {
    game.quit();
    forgetDecodedAssets();
    if (!game.launch(error)) {
        return false;
    }
    const auto drawFor = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            drawFrame(gl, game);
        }
    };
    // The tour draws its waits itself instead of using openLevelSelection(), which only ticks;
    // undrawn screens would leave the renderer's share of the heap out. The 180 frames match the
    // three seconds waited there.
    drawFor(60);
    game.tap(RekenIntro::START_BUTTON_POSITION);
    drawFor(180);
    game.status()->setStartLevel(1);
    engine::SceneManager::getInstance().replaceScene(RekenTafelLayer::scene());
    drawFor(120);
    engine::SceneManager::getInstance().replaceScene(RekenSelectLevel::scene());
    drawFor(120);
    constexpr double MEGABYTE = 1024.0 * 1024.0;
    // Both readings are taken while the game still runs, so the open level selection and whatever
    // the caches hold are included.
    heap.wholeMegabytes = static_cast<double>(mallinfo2().uordblks) / MEGABYTE;
    heap.ownMegabytes = static_cast<double>(liveBytes.load()) / MEGABYTE;
    return true;
}

// Measures the level selection with every level unlocked, scored and starred, then a bare scene in
// the same running game as the reference. The decoded assets are kept here because no launch is
// being timed.
bool busiestScreen(OffscreenGL& gl, RealGame& game, int frames, FrameCost& busiest,
                   FrameCost& empty, std::string& error) {
    game.quit();
    if (!game.launch(error)) {
        return false;
    }
    for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        game.status()->setAantalStarsLevel(level, 3);
        // Gives each level its own score, for example 207 for level 7. This goes into the launch's
        // temporary settings and disappears with them.
        game.status()->setHighScoreLevel(level, 200 + level);
    }
    game.status()->setUnlockLevel(LevelCatalogue::LEVEL_COUNT);
    game.openLevelSelection();
    // Without this check a tap that missed, or a transition still running, would be measured as
    // the busiest screen.
    if (!game.isShowing("RekenSelectLevel")) {
        error = "the level selection did not open";
        return false;
    }
    busiest = measureFrames(gl, game, frames);
    engine::SceneManager::getInstance().replaceScene(engine::Scene::create());
    // Two frames pass unmeasured, which keeps the cost of the scene change out of the empty
    // figures.
    game.advance(2);
    empty = measureFrames(gl, game, frames);
    return true;
}

struct Options {
    std::string json;
    int repeats = 15;
    int frames = 600;
};

// The file name is consumed together with --json. When --json comes last there is no name to take,
// so it falls through to the usage message like an unknown argument.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json" && i + 1 < argc) {
            options.json = argv[++i];
        } else if (arg == "--quick") {
            options.repeats = 3;
            options.frames = 60;
        } else {
            std::fprintf(stderr, "usage: startup_bench [--json FILE] [--quick]\n");
            return false;
        }
    }
    return true;
}

// Returns the exit code so that main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
    return 1;
}

} // namespace

// Replaces the global operator new for the whole program; the standard array form forwards here
// too. Relaxed order is enough because the counters guard no other data.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes must still yield a non-null pointer, while malloc(0) may return
    // null.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        // Adds the block's usable size, which can exceed the request. operator delete reads the
        // same size back, so the balance returns to zero without storing a size per block.
        liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)),
                            std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    if (p != nullptr) {
        // The size has to be read before free, after which the block may no longer be queried.
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)),
                            std::memory_order_relaxed);
    }
    std::free(p);
}

// Ignores the size passed in, since that is the requested one and would not balance what operator
// new added.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

// Exits with 2 for bad arguments, 1 for a failed measurement or file, and 0 when done or when
// there is no GL context.
int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        return 2;
    }
    std::string error;
    OffscreenGL gl;
    if (!gl.init(640, 960, error)) {
        if (gl.failedForLackOfContext()) {
            std::printf("startup_bench: no GL here (%s), nothing measured\n", error.c_str());
            return 0; // as the GL tests skip
        }
        return fail("no GL: " + error);
    }
    Report report;
    report.reference("decode_levelback_png", decodeReference(options.repeats * 4), "ms");

    // Declared after gl and so destroyed before it: on an early return the game closes while the
    // GL context still exists.
    RealGame game;
    double launch = 0, launchDrawn = 0, firstLevel = 0, laterLevel = 0;
    Heap heap;
    FrameCost busiest, empty;
    // One launch first, unmeasured: the process's first allocations of image-sized blocks map
    // new memory, which later launches (and the two sides of a comparison) would not pay alike.
    double warmUp = 0;
    // The steps run left to right and stop at the first failure, whose message is in error. Each
    // one begins by quitting the game the step before left running.
    if (!launchToFirstFrame(&gl, game, 1, warmUp, error) ||
        !launchToFirstFrame(nullptr, game, options.repeats, launch, error) ||
        !launchToFirstFrame(&gl, game, options.repeats, launchDrawn, error) ||
        !heapAfterTour(gl, game, heap, error) ||
        !levelStarts(gl, game, options.repeats, firstLevel, laterLevel, error) ||
        !busiestScreen(gl, game, options.frames, busiest, empty, error)) {
        return fail(error);
    }
    // The cached textures go while gl is still alive.
    game.quit();
    forgetDecodedAssets();

    // The empty-frame references come before the busiest-screen figures that look them up by name.
    report.reference("empty_frame_update", empty.updateMicroseconds, "us");
    report.reference("empty_frame_drawn", empty.frameMicroseconds, "us");
    report.figure("launch_to_first_frame", launch, "ms", "decode_levelback_png");
    report.figure("launch_to_first_drawn_frame", launchDrawn, "ms", "decode_levelback_png");
    report.figure("first_level_start", firstLevel, "ms", "decode_levelback_png");
    report.figure("later_level_start", laterLevel, "ms", "decode_levelback_png");
    // Compares the two starts directly: 90 ms against 30 ms gives 3.
    report.plain("first_to_later_level_start", laterLevel > 0 ? firstLevel / laterLevel : 0, "x");
    report.figure("busiest_screen_update", busiest.updateMicroseconds, "us", "empty_frame_update");
    report.figure("busiest_screen_frame", busiest.frameMicroseconds, "us", "empty_frame_drawn");
    report.plain("busiest_screen_draw_calls", busiest.drawCalls, "");
    report.plain("busiest_screen_allocs_per_frame", busiest.allocationsPerFrame, "");
    report.plain("heap_after_screen_tour", heap.wholeMegabytes, "MB");
    report.plain("own_heap_after_screen_tour", heap.ownMegabytes, "MB");
    report.print();
    // The figures are already printed by now, so a file that cannot be written loses only the
    // JSON.
    if (!options.json.empty() && !report.writeJson(options.json)) {
        return fail("cannot write " + options.json);
    }
    return 0;
}
