// The headless host: the game with no window, driven by scripts or the autoplayer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/PracticeRound.h"
#include "game/Random.h"
#include "headless/AutoPlayer.h"
#include "headless/HeadlessHost.h"
#include "headless/HeadlessOptions.h"
#include "headless/MonkeyPlayer.h"
#include "host/ChildCommands.h"
#include "host/HistoryExport.h"
#include "host/PngWriter.h"
#include "host/ScriptRunner.h"

#ifdef REKEN_HEADLESS_GL
#include "offscreen/OffscreenGL.h"
#endif

namespace {

constexpr int SCREENSHOT_LEVELS = 2;
// Frames the star rain gets before the completion picture, so the stars are in the air.
constexpr int STAR_RAIN_FRAMES = 40;

// Pictures must come out the same on every run, so the game's draws follow a fixed sequence.
void scriptRandomDraws() {
    // The lambda keeps the state between draws, hence mutable. An xorshift started at 0 would give
    // 0 forever, so the start value must be nonzero.
    Random::setSource([state = std::uint32_t{2463534242u}]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    });
}

// The screenshot command; without GL in this build there is none. The picture has the view's
// frame size, the same the touches are converted with.
ScriptRunner::Screenshot makeScreenshotter() {
#ifdef REKEN_HEADLESS_GL
    // A std::function can be copied, so the context and the flag are shared: all copies use one
    // context and one attempt. Nothing is initialised until the first picture, so a run that takes
    // none needs no working GL.
    auto gl = std::make_shared<OffscreenGL>();
    auto ready = std::make_shared<int>(0); // 0 not tried, 1 ready, -1 failed
    return [gl, ready](const std::string& path, std::string& error) {
        if (*ready == 0) {
            *ready = gl->init(1, 1, error) ? 1 : -1;
            // Only the first failure carries the reason; later calls find -1 and give the short
            // message without trying again.
            if (*ready < 0) {
                error = "screenshot: no GL available: " + error;
                return false;
            }
        }
        if (*ready < 0) {
            error = "screenshot: no GL available";
            return false;
        }
        const std::vector<std::uint8_t> pixels = gl->pictureOfRunningScene();
        // init made it 1 by 1, so the size is asked for only after the picture was made.
        return PngWriter::write(path, gl->getWidth(), gl->getHeight(), pixels, error);
    };
#else
    // An empty function tests as false, which is how callers notice that there is no renderer.
    return {};
#endif
}

bool makeFolder(const std::string& folder, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // A folder that exists already is no failure. The second test catches a path where something
    // other than a folder stands.
    if (failure || !std::filesystem::is_directory(folder)) {
        error = "cannot make the screenshots folder " + folder +
                (failure ? ": " + failure.message() : ": it is not a folder");
        return false;
    }
    return true;
}

// With a screenshots folder the moment hook pictures each screen; a failed picture or failed play
// makes the status 1, and the summary is printed either way.
int runAutoplay(HeadlessHost& host, const HeadlessOptions& options,
                const ScriptRunner::Screenshot& screenshot) {
    AutoPlayer player(host, options.answerDelay, options.mistakes);
    int status = 0;
    if (!options.screenshotsDir.empty()) {
        player.setMomentHook([&](const std::string& moment) {
            if (moment == "completion") {
                host.advanceFrames(STAR_RAIN_FRAMES);
            }
            std::string error;
            // After one failed picture no more are tried, but the levels are played on.
            if (status == 0 && !screenshot(options.screenshotsDir + "/" + moment + ".png", error)) {
                std::fprintf(stderr, "headless: %s\n", error.c_str());
                status = 1;
            }
        });
    }
    // --screenshots overrides the count: with --autoplay 10 as well, 2 levels are played.
    const int levels = options.screenshotsDir.empty() ? options.autoplayLevels : SCREENSHOT_LEVELS;
    std::string error;
    if (!player.play(levels, error)) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        status = 1;
    }
    std::printf("%s, game time %.1f s\n", player.summary().c_str(), host.getGameSeconds());
    return status;
}

// The script goes first, and autoplay follows only when it ended with 0 and without quit, so one
// run can prepare a state and then play on from it.
int run(HeadlessHost& host, const HeadlessOptions& options,
        const ScriptRunner::Screenshot& screenshot) {
    int status = 0;
    bool quit = false;
    if (!options.script.empty()) {
        ScriptRunner runner(host, screenshot);
        status = runner.runFile(options.script);
        quit = runner.quitRequested();
    }
    if (status == 0 && !quit && (options.autoplayLevels > 0 || !options.screenshotsDir.empty())) {
        status = runAutoplay(host, options, screenshot);
    }
    return status;
}

// The monkey's run ends with the progress file read back as the next launch would read it.
int runMonkey(HeadlessHost& host, const HeadlessOptions& options) {
    MonkeyPlayer monkey(host, static_cast<unsigned>(options.seed));
    monkey.play(options.monkeyActions);
    // Taken before the shutdown, because it reads the unlock level from the running game.
    const std::string summary = monkey.summary();
    // Saves the progress, so the check below reads the final state.
    host.shutdown();
    std::string error;
    const bool valid = MonkeyPlayer::checkProgressFile(host.getDataDir(), error);
    std::printf("%s; progress file %s\n", summary.c_str(), valid ? "valid" : "INVALID");
    if (!valid) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// "practice: 2 + 3, 7 x 8, ..." so that a run shows what it asks.
void printPracticeRound() {
    const auto& facts = PracticeRound::getInstance().getFacts();
    std::string line = facts.empty() ? "practice: nothing is due and nothing is new" : "practice:";
    const char* const symbols = "+-x:";
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const LevelCatalogue::Fact& f = facts[i];
        // Operations count from 1: 3 picks symbols[2], the x of 7 x 8. Anything outside 1 to 4
        // prints as a question mark.
        const char symbol = f.operation >= 1 && f.operation <= 4 ? symbols[f.operation - 1] : '?';
        line += (i == 0 ? " " : ", ") + std::to_string(f.first) + " " + symbol + " " +
                std::to_string(f.second);
    }
    std::printf("%s\n", line.c_str());
}

// The report and the CSV, once the game has let go of the history.
int writeHistoryFiles(const HeadlessOptions& options, const std::string& dataDir,
                      const std::string& familyDir) {
    // The report comes first, and its failure returns before the CSV is tried.
    std::string error;
    // Still at the picker: nobody was chosen, the report is the family's.
    if (!options.reportFile.empty() &&
        !(dataDir.empty()
              ? HistoryExport::writeFamilyReport(familyDir, options.reportFile, options.language,
                                                 error)
              : HistoryExport::writeReport(dataDir, options.reportFile, options.language, error))) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return 1;
    }
    // An empty dataDir means no child was chosen; the CSV is one child's, so this counts as bad
    // usage.
    if (!options.historyCsvFile.empty() && dataDir.empty()) {
        std::fprintf(stderr, "headless: several children: choose one with --child NAME\n");
        return 2;
    }
    if (!options.historyCsvFile.empty() &&
        !HistoryExport::writeCsv(dataDir, options.historyCsvFile, error)) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    HeadlessOptions options;
    std::string error;
    switch (options.parse(argc, argv, error)) {
    case CommandLine::Result::Help:
        std::fputs(HeadlessOptions::usage().c_str(), stdout);
        return 0;
    case CommandLine::Result::Error:
        std::fprintf(stderr, "headless: %s\n%s", error.c_str(), HeadlessOptions::usage().c_str());
        return 2;
    case CommandLine::Result::Run:
        break;
    }
    // A change to the children is a whole run: it returns before a game is started.
    if (options.children.changes() > 0) {
        const int status = ChildCommands::run(options.children, options.dataDir, stdout, error);
        if (status != 0) {
            std::fprintf(stderr, "headless: %s\n", error.c_str());
        }
        return status;
    }
    // Checked before the game starts, so an unreadable script ends the run without opening the
    // data folder.
    if (!options.script.empty() && !ScriptRunner::checkReadable(options.script, error)) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return 2;
    }
    const ScriptRunner::Screenshot screenshot = makeScreenshotter();
    if (!options.screenshotsDir.empty()) {
        if (!screenshot) {
            std::fprintf(stderr, "headless: --screenshots needs a build with GL\n");
            return 1;
        }
        if (!makeFolder(options.screenshotsDir, error)) {
            std::fprintf(stderr, "headless: %s\n", error.c_str());
            return 1;
        }
        // Has to come before start, so that draws made while the game starts follow the sequence
        // too.
        scriptRandomDraws();
    }
    HeadlessHost host(options);
    if (!host.start(error)) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return host.startFailureStatus();
    }
    if (options.practice) {
        printPracticeRound();
    }
    int status = run(host, options, screenshot);
    if (status == 0 && options.monkeyActions > 0) {
        status = runMonkey(host, options);
    }
    // Saves and lets go of the history, which the files below need. After a monkey run this is the
    // second call, so shutdown must bear repeating.
    host.shutdown();
    const int written = writeHistoryFiles(options, host.getDataDir(), host.getFamilyDir());
    // The files are written even after a failure, but the first failing status is the one kept.
    if (status == 0) {
        status = written;
    }
    // Asked after the shutdown so that its save counts too. The message appears in any case, but 3
    // replaces only a 0: a failed script command still ends with 1.
    if (!host.progressKept()) {
        std::fprintf(stderr, "headless: the progress could not be saved in %s\n",
                     host.getDataDir().c_str());
        if (status == 0) {
            status = HeadlessHost::EXIT_NOT_SAVED;
        }
    }
    return status;
}
