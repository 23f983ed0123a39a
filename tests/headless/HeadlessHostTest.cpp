// The headless host binary as its users run it: options, scripts, dumps, autoplay, saving.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/LevelCatalogue.h"
#include "game/RekenTafelLayer.h"

// Passed on by InteractiveHost, whose host runs with the environment of the test.
extern char** environ;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The line feeds are dropped, a last line without one still counts, and an empty text gives no
// lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each search starts one character past the last find, so overlapping finds are counted too.
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// "autoplay: N levels, F faultless, unlock level U, stars S/270, total points T"
struct Summary {
    int levels = -1, faultless = -1, unlock = -1, stars = -1, points = -1;
};

// Stops at the first line from which all five numbers can be read. A line that matches in part may
// already have filled some fields, so s means something only when the result is true.
bool parseSummary(const std::string& output, Summary& s) {
    for (const std::string& line : linesOf(output)) {
        if (std::sscanf(line.c_str(),
                        "autoplay: %d levels, %d faultless, unlock level %d, stars %d/270, total "
                        "points %d",
                        &s.levels, &s.faultless, &s.unlock, &s.stars, &s.points) == 5) {
            return true;
        }
    }
    return false;
}

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
    std::string log;
    double wallSeconds = 0;
};

class HeadlessHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/reken-headless-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Each call replaces the same script file, so a test can have one script at a time. The
    // unnamed stream is closed at the end of its statement, so the text is on disk before the host
    // is started.
    std::string writeScript(const std::string& text) const {
        const std::string file = path("script.txt");
        std::ofstream(file) << text;
        return file;
    }

    // Runs the host with its settings in the test's folder and its log in log.txt; a run that
    // reached the game must not have missed any asset.
    HostRun run(const std::string& arguments) const {
        // The data folder lasts as long as the test, so a second run in one test goes on from the
        // first one's progress.
        return runWith("--data-dir '" + path("data") + "' " + arguments);
    }
    // Without a data folder of the test's own.
    HostRun runWith(const std::string& arguments) const {
        // A run that stops before opening its log would otherwise seem to have written the log of
        // the run before.
        std::remove(path("log.txt").c_str());
        // The log option comes before the arguments, so a test can still give a --log of its own
        // after it, as the case with a folder for a log file does. Standard input is empty, so the
        // host cannot wait for typing.
        const std::string command = std::string("'") + REKEN_HEADLESS_BINARY + "' --log '" +
                                    path("log.txt") + "' " + arguments + " >'" + path("out.txt") +
                                    "' 2>'" + path("err.txt") + "' </dev/null";
        const auto begin = std::chrono::steady_clock::now();
        const int raw = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        HostRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readFile(path("out.txt"));
        result.err = readFile(path("err.txt"));
        result.log = readFile(path("log.txt"));
        result.wallSeconds = std::chrono::duration<double>(end - begin).count();
        // This applies to every run of every test, including those expected to fail. A miss is
        // noted without stopping, since a function that returns a value cannot use ASSERT.
        for (const std::string& line : linesOf(result.log)) {
            EXPECT_TRUE(line.find("not found") == std::string::npos &&
                        line.find("cannot load") == std::string::npos)
                << "missing asset: " << line;
        }
        return result;
    }

    // Reads the file's text directly instead of through the game's own settings code, so the tests
    // also hold the format to "name=number" lines with # for comments. A missing file gives an
    // empty map, and a value that is no number reads as 0.
    std::map<std::string, int> settings() const {
        std::map<std::string, int> values;
        for (const std::string& line : linesOf(readFile(path("data/settings.txt")))) {
            const size_t equals = line.find('=');
            if (!line.empty() && line[0] != '#' && equals != std::string::npos) {
                values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
            }
        }
        return values;
    }

    std::string dir;
};

TEST_F(HeadlessHostTest, NinetyLevelsOfAutoplayEndFaultlessWithEverythingSaved) {
    const HostRun r = run("--lang en --autoplay 90");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.log.find("Status Init"), std::string::npos) << "the log was written";
    Summary s;
    ASSERT_TRUE(parseSummary(r.out, s)) << r.out;
    EXPECT_EQ(s.levels, 90);
    EXPECT_EQ(s.faultless, 90);
    EXPECT_EQ(s.unlock, 90);
    EXPECT_EQ(s.stars, 270);
    // The floor is 90 x 271 = 24390 points.
    EXPECT_GE(s.points, 90 * 271) << "three stars need 271 points or more";

    const std::map<std::string, int> saved = settings();
    EXPECT_EQ(saved.at("unlocklevel"), 90);
    EXPECT_EQ(saved.at("status.aantalkeergestart"), 1);
    int total = 0;
    // The saved names count from 0, so level 1 is starsperlevel0 and level 90 is starsperlevel89.
    // The keys are asserted first to name a missing one, where at would just throw.
    for (int i = 0; i < LevelCatalogue::LEVEL_COUNT; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(saved.count("starsperlevel" + n), 1u) << n;
        ASSERT_EQ(saved.count("highscore" + n), 1u) << n;
        EXPECT_EQ(saved.at("starsperlevel" + n), 3) << "level " << i + 1;
        EXPECT_GE(saved.at("highscore" + n), 271) << "level " << i + 1;
        total += saved.at("highscore" + n);
    }
    // The total the host prints is the sum of the best scores per level, and all of those are in
    // the file.
    EXPECT_EQ(total, s.points);
    // 1 + 1 + 90 + 90 = 182, so the file holds no other keys.
    EXPECT_EQ(saved.size(), 182u) << "unlock level, start count and 90 stars and scores";
    // The time goes into the test report only; no limit is set on it.
    RecordProperty("wall_seconds", std::to_string(r.wallSeconds));
}

TEST_F(HeadlessHostTest, ALevelWithWrongAnswersEarnsNoStarsAndUnlocksNothing) {
    // A mistake rate of 1 makes every answer wrong.
    const HostRun r = run("--lang en --autoplay 1 --mistakes 1");
    ASSERT_EQ(r.status, 0) << r.err;
    Summary s;
    ASSERT_TRUE(parseSummary(r.out, s)) << r.out;
    EXPECT_EQ(s.levels, 1);
    EXPECT_EQ(s.faultless, 0);
    EXPECT_EQ(s.unlock, 1);
    EXPECT_EQ(s.stars, 0);
    const std::map<std::string, int> saved = settings();
    EXPECT_EQ(saved.at("starsperlevel0"), 0);
    EXPECT_EQ(saved.at("highscore0"), 0) << "no answer was right";
    // The level may never have been saved, as nothing was unlocked, so a missing key passes as 0.
    EXPECT_LE(saved.count("unlocklevel") ? saved.at("unlocklevel") : 0, 1);
}

TEST_F(HeadlessHostTest, ScriptTapsWaitsDumpsAndQuits) {
    // The comments and the blank line are part of the test, since the reader has to skip them. The
    // dump after quit must not appear in the output.
    const std::string script = writeScript("# from the title screen to level 1\n"
                                           "wait 30\n"
                                           "tap 240 240   # start\n"
                                           "\n"
                                           "seconds 1.5\n"
                                           "dump " +
                                           path("selection.json") +
                                           "\n"
                                           "tap 60 350\n"
                                           "seconds 1\n"
                                           "dump -\n"
                                           "drag 10 10 100 100 5\n"
                                           "background\n"
                                           "foreground\n"
                                           "quit\n"
                                           "dump -\n");
    const HostRun r = run("--lang nl --script '" + script + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string selection = readFile(path("selection.json"));
    // The frames add up at 60 a second: 30 waited, 1 for the tap and 90 for the 1.5 seconds make
    // 121. The next tap and one second add 61, which gives the 182 checked below. A change in how
    // many frames a command takes shows up here.
    EXPECT_EQ(selection.rfind("{\"frame\":121,\"transition\":false,", 0), 0u)
        << selection.substr(0, 80);
    EXPECT_NE(selection.find("\"type\":\"RekenSelectLevel\""), std::string::npos);
    EXPECT_NE(selection.find("\"image\":\"titel_nl.png\""), std::string::npos) << "--lang nl";
    EXPECT_NE(selection.find("\"image\":\"levelschild.png\""), std::string::npos);
    // Of the 90 levels only the first is open in a new folder, which leaves 89 with the other
    // picture.
    EXPECT_EQ(countOf(selection, "\"image\":\"levelschildzwart.png\""), 89);

    // The first dump went to a file and the third comes after quit, so standard output holds just
    // the second.
    EXPECT_EQ(countOf(r.out, "\"frame\":"), 1) << "nothing runs after quit";
    EXPECT_EQ(r.out.rfind("{\"frame\":182,", 0), 0u) << r.out.substr(0, 80);
    EXPECT_NE(r.out.find("\"type\":\"RekenTafelLayer\""), std::string::npos);
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(r.log.find("GekozenTegel 1"), std::string::npos);
    EXPECT_EQ(countOf(r.log, "Submit Totaalscore"), 2) << "saved on background and on quit";
}

TEST_F(HeadlessHostTest, QuitEndsTheRunBeforeAnyAutoplay) {
    // The script is run ahead of the autoplay whatever the order of the options, so its quit
    // leaves nothing to play.
    const HostRun r = run("--lang en --autoplay 1 --script '" + writeScript("quit\n") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("autoplay:"), std::string::npos) << r.out;
}

TEST_F(HeadlessHostTest, BadScriptLineStopsWithStatusTwoNamingTheLine) {
    // Each line is wrong in its own way: an unknown command, a missing number, one that is
    // negative, fractional or a word, a missing target, a word too many, or a drag in zero steps.
    const char* badLines[] = {"jump 3 4",         "tap 100",   "wait -3",  "wait 1.5",
                              "seconds soon",     "dump",      "quit now", "tap 10 ten",
                              "drag 0 0 10 10 0", "seconds -1"};
    for (const char* bad : badLines) {
        // The bad line stands second, between two good ones, so the message has to count lines
        // properly to say 2.
        const std::string script = writeScript("wait 1\n" + std::string(bad) + "\nwait 1\n");
        const HostRun r = run("--lang en --script '" + script + "'");
        EXPECT_EQ(r.status, 2) << bad;
        // The message repeats the line as written and goes on with a reason in brackets, whose
        // wording is left open here.
        EXPECT_NE(r.err.find(script + ":2: bad script line: " + bad + " ("), std::string::npos)
            << bad << " gave: " << r.err;
    }
}

TEST_F(HeadlessHostTest, BadOptionsStopWithStatusTwoTheCauseAndTheUsage) {
    struct Case {
        const char* options;
        const char* cause;
    };
    // Values such as 0x10, a number after a space, inf and nan are here because the C number
    // functions can accept them and the host must not. An option followed by another option lacks
    // its value; it does not swallow the next one.
    const Case cases[] = {
        {"--frame 640by960 --autoplay 1", "--frame takes a size as WxH"},
        {"--autoplay 0", "--autoplay takes a whole number from 1"},
        {"--autoplay 0x10", "not '0x10'"},
        {"--autoplay ' 5'", "not ' 5'"},
        {"--autoplay 1 --mistakes 2", "--mistakes takes a number from 0 to 1, not '2'"},
        {"--autoplay 1 --mistakes inf", "not 'inf'"},
        {"--autoplay 1 --answer-delay nan", "--answer-delay takes a number"},
        {"--autoplay 1 --answer-delay -1", "not '-1'"},
        {"--bogus", "unknown option --bogus"},
        {"--autoplay 1 --lang", "--lang needs a value"},
        {"--lang --autoplay 1", "--lang needs a value"},
        {"--autoplay 1 --log", "--log needs a value"},
        {"--lang en", "nothing to do"},
        {"", "nothing to do"},
    };
    for (const Case& c : cases) {
        const HostRun r = run(c.options);
        EXPECT_EQ(r.status, 2) << c.options;
        // The message must open with the program's name; the cause and the usage may follow
        // anywhere after it.
        EXPECT_EQ(r.err.rfind(std::string("headless: "), 0), 0u) << c.options << ": " << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.options << ": " << r.err;
        EXPECT_NE(r.err.find("usage: headless"), std::string::npos) << c.options << ": " << r.err;
    }
    // Help that was asked for is no error, so it goes to standard output with status 0, while the
    // same text after a bad option goes to standard error with status 2.
    const HostRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: headless"), std::string::npos) << "asked for: on stdout";
}

TEST_F(HeadlessHostTest, WhatCannotBeDoneIsOneLineNamingTheCauseAndAFailingStatus) {
    std::ofstream(path("file")) << "not a folder";
    ::mkdir(path("folder").c_str(), 0755);
    // Strings and not literals, because most of the texts contain the test's own folder.
    struct Case {
        std::string options;
        int status;
        std::string cause;
    };
    // A script that cannot be read counts as a wrong command and gives 2; a data folder or log
    // that cannot be used gives 1. The /proc cases need no preparation: nobody, not even root, can
    // make folders there.
    const Case cases[] = {
        {"--data-dir '" + path("file") + "' --autoplay 1", 1,
         "the data folder " + path("file") + " is not a folder"},
        {"--data-dir /dev/null --autoplay 1", 1, "the data folder /dev/null is not a folder"},
        {"--data-dir /proc/self --autoplay 1", 1, "the data folder /proc/self is on a system"},
        {"--data-dir /proc/reken/data --autoplay 1", 1, "cannot make the data folder"},
        {"--script '" + path("folder") + "'", 2,
         "cannot read the script " + path("folder") + ": it is a folder"},
        {"--script '" + path("missing.txt") + "'", 2,
         "cannot read the script " + path("missing.txt")},
        {"--data-dir '" + path("data") + "' --log '" + path("folder") + "' --autoplay 1", 1,
         "cannot write the log file " + path("folder")},
    };
    for (const Case& c : cases) {
        // runWith is needed because the cases bring their own data folder or none; run would put
        // another in front.
        const HostRun r = runWith(c.options);
        EXPECT_EQ(r.status, c.status) << c.options;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.options << ": " << r.err;
        // One line feed means one line, so unlike for a bad option no usage text follows.
        EXPECT_EQ(countOf(r.err, "\n"), 1) << "one line: " << r.err;
        EXPECT_EQ(r.out.find("autoplay:"), std::string::npos) << c.options;
    }
}

// Saves that cannot reach the disk are heard of once, and the run does not end as if the
// progress were kept.
TEST_F(HeadlessHostTest, ASaveThatFailsIsAWarningAndStatusThree) {
    ::mkdir(path("data").c_str(), 0755);
    // Where the new generation is written first is taken by a folder, so no save gets through.
    ::mkdir(path("data/settings.txt.tmp").c_str(), 0755);
    ::mkdir(path("data/settings.txt.tmp/x").c_str(), 0755);
    // The folder standing in the way holds another one, so it cannot be removed as an empty folder
    // could, and every save of the run fails.
    const HostRun r = run("--lang en --autoplay 1");
    EXPECT_EQ(r.status, 3) << r.err;
    // Counted and not just looked for: the launch already saves the start count, so a run saves
    // more than once, yet may warn only once.
    EXPECT_EQ(countOf(r.err, "headless: warning: the progress could not be saved"), 1) << r.err;
    // This is the closing message, which names the folder; the warning counted above is a
    // different line.
    EXPECT_NE(r.err.find("headless: the progress could not be saved in " + path("data")),
              std::string::npos)
        << r.err;
}

// A progress file that cannot be read is not damage: it stays where it is, nothing is saved over
// it, and the run says so and ends with status 3.
TEST_F(HeadlessHostTest, AProgressFileThatCannotBeReadIsLeftAloneAndStatusThree) {
    ::mkdir(path("data").c_str(), 0755);
    ::mkdir(path("data/settings.txt").c_str(), 0755); // reading it fails (EISDIR)
    const HostRun r = run("--lang en --autoplay 1");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("headless: error: Settings: cannot read " + path("data/settings.txt")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(countOf(r.err, "\n"), 3)
        << "the read error, the first failed save, the end: " << r.err;
    // Cleared beforehand, so if stat fails the mode is 0 and the folder check below fails as well.
    struct stat info {};
    EXPECT_EQ(::stat(path("data/settings.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << "left where it was, not renamed aside";
}

TEST_F(HeadlessHostTest, TheScreenshotsFolderIsMadeWhenMissing) {
    // Neither new nor shots exists yet, so the host has to make both levels of the path.
    const std::string folder = path("new/shots");
    const HostRun r = run("--lang en --screenshots '" + folder + "'");
    // Drawing pictures needs OpenGL. On a machine without it the test is skipped, not failed.
    if (r.err.find("no GL") != std::string::npos) {
        GTEST_SKIP() << r.err;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream title(folder + "/title.png");
    EXPECT_TRUE(title.good()) << "pictures were written into the new folder";
}

TEST_F(HeadlessHostTest, AnAssetsFolderGivenByNameIsTheOnlyOneTried) {
    // The folder named does not exist. Had the host gone on to its usual places, it would have
    // found the assets and played.
    const HostRun r = run("--lang en --assets '" + path("nothing") + "' --autoplay 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no assets folder"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(path("nothing")), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("autoplay:"), std::string::npos);
}

// The host reading its script from a pipe, one command at a time, as an interactive driver does.
class InteractiveHost {
public:
    // Starts the host with both its input and its output on pipes. If a pipe or the spawn fails,
    // pid stays -1 and started says so, since a constructor has no result to return.
    explicit InteractiveHost(const std::string& dataDir) {
        ::signal(SIGPIPE, SIG_IGN); // a host that died must fail the test, not end it
        // In each pair, [0] is the end to read from and [1] the end to write to.
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            return;
        }
        // The child carries these actions out in the order added, so the pipe ends are copied to
        // standard input and output before the originals are closed.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // All four originals must go. If the host kept a copy of the writing end of its own input,
        // it would never see that input end when the test closes its side.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
        std::string binary = REKEN_HEADLESS_BINARY;
        std::vector<std::string> words = {binary, "--data-dir", dataDir, "--lang",
                                          "en",   "--script",   "-"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        // The child's two ends are closed in the test as well. Were fromChild[1] left open here, a
        // read after the host's death would wait for more and never report the end.
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }
    ~InteractiveHost() {
        // After finish pid is -1 and nothing happens here. A test that left early through a failed
        // ASSERT still has its host running, so it is killed and waited for.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            finish();
        }
    }

    bool started() const { return pid > 0; }

    // Sends one command and waits (at most 30 s) for its "ok".
    bool command(const std::string& line) {
        const std::string text = line + "\n";
        // With SIGPIPE ignored, writing to a host that has died returns an error, and the command
        // just fails.
        if (::write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return false;
        }
        // Takes complete lines from pending first and reads more only when there are none, since
        // one read can bring half a line or several.
        for (;;) {
            const size_t newline = pending.find('\n');
            if (newline != std::string::npos) {
                // Any line other than "ok", such as a dump sent to standard output, is dropped.
                const std::string reply = pending.substr(0, newline);
                pending.erase(0, newline + 1);
                if (reply == "ok") {
                    return true;
                }
                continue;
            }
            pollfd wait{output, POLLIN, 0};
            char buffer[256];
            // The 30 seconds start again with every piece of output that arrives. Both a timeout
            // and an error end the command as failed.
            if (::poll(&wait, 1, 30000) <= 0) {
                return false;
            }
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            // 0 means that the host has closed its output, usually because it has ended.
            if (got <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(got));
        }
    }

    // Closes the host's input and waits for it to end; its exit status.
    int finish() {
        // The input is closed before the wait: a host still reading commands ends only when it
        // sees the end of its input, and waitpid would otherwise hang.
        if (input >= 0) {
            ::close(input);
            input = -1;
        }
        int raw = 0;
        // The check on pid matters, because waitpid with -1 waits for any child of the test.
        const pid_t ended = pid > 0 ? ::waitpid(pid, &raw, 0) : -1;
        // From here on a second finish or the destructor has nothing left to wait for or kill.
        pid = -1;
        if (output >= 0) {
            ::close(output);
            output = -1;
        }
        return ended > 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    // Output read but not yet used up as lines, kept from one command to the next.
    std::string pending;
};

TEST_F(HeadlessHostTest, BackgroundSavesAtOnceAndStandardInputIsReadAsItArrives) {
    InteractiveHost host(path("data"));
    ASSERT_TRUE(host.started());
    // The reply comes while the input is still open, so the host cannot be waiting for the whole
    // script before it starts.
    ASSERT_TRUE(host.command("wait 10"));
    std::map<std::string, int> saved = settings();
    EXPECT_EQ(saved.at("status.aantalkeergestart"), 1) << "the launch counts itself at once";
    EXPECT_EQ(saved.count("highscore0"), 0u) << "nothing else is saved yet";

    ASSERT_TRUE(host.command("background"));
    saved = settings();
    // 1 + 90 + 90 = 181, one fewer than after a full autoplay: no level has been unlocked, so
    // there is no unlock level yet.
    EXPECT_EQ(saved.size(), 181u) << "start count and 90 stars and scores";
    EXPECT_EQ(saved.count("highscore89"), 1u);
    EXPECT_EQ(saved.count("starsperlevel89"), 1u);

    ASSERT_TRUE(host.command("foreground"));
    ASSERT_TRUE(host.command("quit"));
    EXPECT_EQ(host.finish(), 0);
}

// The text of the label with a tag in a scene dump, or empty.
std::string dumpedText(const std::string& dump, int tag) {
    // The comma after the number keeps tag 1 from matching tag 10. The text taken is the first one
    // that follows the tag in the dump.
    const size_t node = dump.find("\"tag\":" + std::to_string(tag) + ",");
    const size_t text = node == std::string::npos ? node : dump.find("\"text\":\"", node);
    if (text == std::string::npos) {
        return "";
    }
    // The 8 is the length of the search text up to and including the opening quotation mark.
    const size_t from = text + 8;
    return dump.substr(from, dump.find('"', from) - from);
}

// "7 x 3 = ?" and the like, worked out.
int worked(const std::string& question) {
    int a = 0, b = 0;
    char op = 0;
    // Only the number, sign and number in front are read; the "= ?" after them is ignored.
    if (std::sscanf(question.c_str(), "%d %c %d", &a, &op, &b) != 3) {
        ADD_FAILURE() << "not an exercise: " << question;
        return -1;
    }
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case 'x':
        return a * b;
    default:
        return b != 0 ? a / b : -1;
    }
}

class KeyboardHostTest : public HeadlessHostTest {
protected:
    // The exercise on screen, read from a dump as a player reads the screen.
    std::string shown(InteractiveHost& host, int tag) {
        // The reply comes after the dump is done, so the file is complete when it is read. Sending
        // it to a file also keeps it out of the replies on the pipe.
        EXPECT_TRUE(host.command("dump " + path("screen.json")));
        return dumpedText(readFile(path("screen.json")), tag);
    }
    void keys(InteractiveHost& host, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // A failed ASSERT leaves only this helper; the test that called it goes on to its next
            // check.
            ASSERT_TRUE(host.command("key " + name)) << name;
        }
    }
};

TEST_F(KeyboardHostTest, KeysAlonePlayAButtonLevelAndAKeypadLevel) {
    InteractiveHost host(path("data"));
    ASSERT_TRUE(host.started());
    keys(host, {"Return"}); // the title's start button
    ASSERT_TRUE(host.command("seconds 1.5"));
    keys(host, {"Return", "Return"}); // the highlight shows level 1, then starts it
    ASSERT_TRUE(host.command("seconds 1"));
    ASSERT_EQ(shown(host, RekenTafelLayer::TAG_PROGRESS), "1/10");

    // Answer buttons: by their digits, and by the highlight (which starts on the top one).
    for (int i = 0; i < 10; ++i) {
        const int right = worked(shown(host, RekenTafelLayer::TAG_QUESTION));
        // Compares the three answer buttons, whose tags follow one another, with the right result.
        // It ends at 3 when none matches.
        int button = 0;
        while (button < 3 &&
               shown(host, RekenTafelLayer::TAG_FIRST_CHOICE + button) != std::to_string(right)) {
            ++button;
        }
        ASSERT_LT(button, 3) << "no right answer offered";
        // Even rounds press the button's own digit, with "1" for button 0, and odd rounds walk the
        // highlight to it, so one level covers both ways.
        if (i % 2 == 0) {
            keys(host, {std::to_string(button + 1)});
        } else {
            keys(host, {"Down", "Up", "Up"}); // to the top, wherever it was
            // From the top, the button's number is the number of steps down: none for the first,
            // two for the third.
            for (int step = 0; step < button; ++step) {
                keys(host, {"Down"});
            }
            keys(host, {"Return"});
        }
    }
    keys(host, {"Return"}); // the completion's button
    ASSERT_TRUE(host.command("seconds 1.5"));
    keys(host, {"Return"}); // the results' button
    ASSERT_TRUE(host.command("seconds 1.5"));
    keys(host, {"Right", "Return"}); // level 2, now unlocked and highlighted first
    ASSERT_TRUE(host.command("seconds 1"));

    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(host.command("seconds 0.7")); // the keypad springs back into place
        // The result is typed a digit at a time: 12 becomes the keys 1 and 2.
        for (char digit : std::to_string(worked(shown(host, RekenTafelLayer::TAG_QUESTION)))) {
            keys(host, {std::string(1, digit)});
        }
        // The two enter keys take turns, so both are shown to confirm an answer.
        keys(host, {i % 2 == 0 ? "Return" : "Keypad Enter"});
    }
    keys(host, {"Return"});
    ASSERT_TRUE(host.command("seconds 1.5"));
    keys(host, {"Escape"}); // the results' way back
    ASSERT_TRUE(host.command("seconds 1.5"));
    ASSERT_TRUE(host.command("quit"));
    EXPECT_EQ(host.finish(), 0);

    const std::map<std::string, int> saved = settings();
    // Starting at 1, the button level and the keypad level each open one more.
    EXPECT_EQ(saved.at("unlocklevel"), 3) << "both levels played without a mistake";
    EXPECT_GT(saved.at("starsperlevel0"), 0);
    EXPECT_GT(saved.at("starsperlevel1"), 0);
    EXPECT_GT(saved.at("highscore1"), 0);
}

// The script's wheel and keys scroll the results list: the last row comes to the view's bottom.
TEST_F(KeyboardHostTest, TheScriptsWheelScrollsTheResultsList) {
    InteractiveHost host(path("data"));
    ASSERT_TRUE(host.started());
    keys(host, {"Return"});
    ASSERT_TRUE(host.command("seconds 1.5"));
    keys(host, {"Return", "Return"});
    ASSERT_TRUE(host.command("seconds 1"));
    keys(host, {"Escape"}); // the results of a level left at once: ten unanswered rows
    ASSERT_TRUE(host.command("seconds 1.5"));
    // A row's place in the scene as the dump gives it (cells have no size of their own): the
    // last row's bottom meets the view's bottom (y 60) once the list is scrolled to its end.
    auto rowBoxes = [&] {
        EXPECT_TRUE(host.command("dump " + path("screen.json")));
        return readFile(path("screen.json"));
    };
    // Heights count from the bottom of the content, so the last row sits at [0,0]. Its cell is
    // missing from the dump until the list has been scrolled far enough.
    const std::string atTheBottom = "\"type\":\"TableViewCell\",\"tag\":null,\"position\":[0,0]";
    EXPECT_EQ(rowBoxes().find(atTheBottom), std::string::npos);
    ASSERT_TRUE(host.command("wheel 2"));
    ASSERT_TRUE(host.command("wheel 20")); // further than the list goes
    EXPECT_NE(rowBoxes().find(atTheBottom), std::string::npos);
    keys(host, {"PageUp", "Down"});
    // The last of ten rows is at 0 and the second has eight rows below it, so each is 496 / 8 = 62
    // high. Its lower edge at 378 puts its top at 378 + 62 = 440, the top of the view.
    EXPECT_NE(rowBoxes().find("\"position\":[0,496],\"box\":[0,378,0,0]"), std::string::npos)
        << "a row down from the top: the second row (at 496 in the content) at the view's top";
    ASSERT_TRUE(host.command("quit"));
    EXPECT_EQ(host.finish(), 0);
}

} // namespace

namespace {

// Two hosts on one data folder at once: the second is refused while the first runs, so the two
// never write the same files.
TEST_F(HeadlessHostTest, ASecondHostOnTheSameDataFolderIsRefused) {
    InteractiveHost first(path("data"));
    ASSERT_TRUE(first.started());
    // The reply shows that the first host is up and holds the folder; without waiting for it, the
    // second might get there first.
    ASSERT_TRUE(first.command("wait 1"));
    const HostRun second = run("--lang en --autoplay 1");
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("the data folder " + path("data") + " is in use"), std::string::npos)
        << second.err;
    EXPECT_EQ(second.out.find("autoplay:"), std::string::npos);
    ASSERT_TRUE(first.command("quit"));
    EXPECT_EQ(first.finish(), 0);
    // finish has waited for the first host to end, so the folder must be free by now, with nothing
    // left behind to block it.
    EXPECT_EQ(run("--lang en --autoplay 1").status, 0) << "free again once the first has ended";
}

// Random taps, drags and trips to the background all over the screen, between right answers:
// nothing crashes (the sanitizer build runs this too) and the progress file stays valid.
TEST_F(HeadlessHostTest, AMonkeyCrashesNothingAndLeavesAValidProgressFile) {
    const HostRun r = run("--lang en --monkey 20000 --seed 3");
    ASSERT_EQ(r.status, 0) << r.err;
    long taps = 0, drags = 0, backgrounds = 0, frames = 0;
    int levels = 0, unlocks = 0, unlock = 0;
    // The %15s below writes at most 15 characters and a closing zero, just what fits.
    char verdict[16] = {};
    ASSERT_EQ(std::sscanf(r.out.c_str(),
                          "monkey: %ld taps, %ld drags, %ld backgrounds over %ld frames; %d levels "
                          "finished, %d unlocks (unlock level %d); progress file %15s",
                          &taps, &drags, &backgrounds, &frames, &levels, &unlocks, &unlock,
                          verdict),
              8)
        << r.out;
    // Every random action is exactly one of the three kinds. The right answers given in between
    // are not counted among the 20000.
    EXPECT_EQ(taps + drags + backgrounds, 20000);
    EXPECT_GT(levels, 0) << "levels were finished between the random taps";
    EXPECT_GT(unlocks, 0) << "and some of them faultless";
    EXPECT_STREQ(verdict, "valid");
    // The level printed at the end must be the one that reached the file.
    EXPECT_EQ(settings().at("unlocklevel"), unlock);
}

} // namespace
