// Children through the headless host binary: each plays with its own progress and history, and
// what cannot be done is one line and status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/services/FileSettingsBackend.h"
#include "game/GameServiceIds.h"
#include "host/LocalGameServices.h"
#include "host/SqliteHistory.h"

namespace fs = std::filesystem;

namespace {

// A status of -1 means no normal exit took place, and no real exit status can equal it, since
// those run from 0 to 255.
struct HostRun {
    int status = -1;
    std::string out, err;
};

// A missing file reads as an empty string, so a check on its text fails with a message instead of
// throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class HeadlessChildrenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and afterwards
        // the same string holds the folder's real name.
        std::string pattern = ::testing::TempDir() + "/headless-children-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Only the path is set here; the folder itself does not exist until the host's first run
        // makes it.
        data = dir + "/data";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The host on the test's data folder; arguments are shell words.
    HostRun run(const std::string& arguments) const {
        // The fixed paths stand in single quotes while the arguments go in bare, so one string can
        // carry several options and quote its own names with spaces. Each run overwrites out and
        // err, which is why both are copied into the result straight away.
        const std::string command = std::string("'") + REKEN_HEADLESS_BINARY + "' --data-dir '" +
                                    data + "' " + arguments + " >'" + dir + "/out' 2>'" + dir +
                                    "/err' </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir + "/out"),
                readFile(dir + "/err")};
    }
    HostRun autoplay(const std::string& childOption, int levels) const {
        return run(childOption + " --lang en --answer-delay 0 --autoplay " +
                   std::to_string(levels));
    }
    static int unlockLevelIn(const std::string& folder) {
        return engine::FileSettingsBackend(folder).load()["unlocklevel"];
    }
    static size_t answersIn(const std::string& folder) {
        SqliteHistory history;
        std::string error;
        // EXPECT is used because the ASSERT macros only compile in functions returning void.
        EXPECT_TRUE(history.openForReading(folder, error)) << error;
        return history.answers().size();
    }

    std::string dir, data;
};

TEST_F(HeadlessChildrenTest, TwoChildrenPlayInTurnWithTheirOwnProgressAndHistory) {
    ASSERT_EQ(autoplay("", 2).status, 0); // a device with one child, as today
    // A fresh folder starts at level 1 and each faultless level opens the next, so two levels give
    // 1 + 2 = 3.
    ASSERT_EQ(unlockLevelIn(data), 3);
    ASSERT_EQ(run("--add-child Anna").status, 0);
    EXPECT_EQ(unlockLevelIn(data), 3); // one child: nothing moved
    // With a second child the files no longer stay in the data folder itself: the checks below
    // find Anna's earlier progress in child-1 and nothing left at the top.
    const HostRun second = run("--add-child 'Bram José'");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(run("--children").out, "Anna\nBram José\n");

    // The name is typed in lower case on purpose: a child is found whatever the case of the
    // letters.
    const HostRun bram = autoplay("--child 'bram josé'", 1);
    ASSERT_EQ(bram.status, 0) << bram.err;
    // Bram starts from nothing, so one level brings him to 2, while Anna goes on from the 3
    // reached before she had a name and comes to 4.
    EXPECT_NE(bram.out.find("autoplay: 1 levels, 1 faultless, unlock level 2,"), std::string::npos)
        << bram.out;
    const HostRun anna = autoplay("--child Anna", 1);
    ASSERT_EQ(anna.status, 0) << anna.err;
    EXPECT_NE(anna.out.find("autoplay: 1 levels, 1 faultless, unlock level 4,"), std::string::npos)
        << anna.out;

    EXPECT_EQ(unlockLevelIn(data + "/child-1"), 4);
    // Ten answers a level: Anna has the two levels played before the children were added plus one
    // of her own, 3 x 10 = 30; Bram has one level, 10.
    EXPECT_EQ(answersIn(data + "/child-1"), 30u);
    EXPECT_EQ(unlockLevelIn(data + "/child-2"), 2);
    EXPECT_EQ(answersIn(data + "/child-2"), 10u);
    EXPECT_FALSE(fs::exists(data + "/settings.txt"));
    EXPECT_FALSE(fs::exists(data + "/history.sqlite"));

    // What the game reported to its services, kept per child (Anna's first levels moved along).
    std::map<std::string, int> annaUnlocked;
    for (const auto& achievement : LocalGameServices(data + "/child-1").achievements()) {
        // Day 0 stands for not unlocked. Looking up an id that is absent from the map also gives
        // 0, so it counts as locked.
        annaUnlocked[achievement.id] = achievement.unlockedDay;
    }
    EXPECT_NE(annaUnlocked[ACHIEVEMENT_TITLE_SCREEN], 0);
    EXPECT_NE(annaUnlocked[ACHIEVEMENT_FIRST_START], 0);
    EXPECT_NE(annaUnlocked[ACHIEVEMENT_LEVEL_3], 0);
    EXPECT_EQ(annaUnlocked[ACHIEVEMENT_LEVEL_5], 0);
    const auto board = LocalGameServices::familyBoard(data);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].child, "Anna");
    EXPECT_EQ(board[0].level.value, 4);
    // An answer given within the first second earns 29 points (30 less the time, cut to a whole
    // number), so a faultless level is 10 x 29 = 290 and Anna's three make 870.
    EXPECT_EQ(board[0].total.value, 870);
    EXPECT_NE(board[0].total.day, 0);
    EXPECT_EQ(board[1].child, "Bram José");
    EXPECT_EQ(board[1].level.value, 2);
    EXPECT_EQ(board[1].total.value, 290);

    const HostRun report = run("--child Anna --report '" + dir + "/anna.html'");
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(fs::exists(dir + "/anna.html"));
    // No child named: the family page, linking each child's own report written beside it.
    const HostRun family = run("--lang es --report '" + dir + "/family.html'");
    // The children's pages take their names from the page asked for: family.html gets
    // family-child-1.html and family-child-2.html beside it.
    ASSERT_EQ(family.status, 0) << family.err;
    const std::string page = readFile(dir + "/family.html");
    EXPECT_NE(page.find("<html lang=\"es\">"), std::string::npos);
    EXPECT_NE(page.find("<th scope=\"row\">Anna</th><td>4</td><td>100%</td>"), std::string::npos)
        << page;
    EXPECT_NE(page.find("<th scope=\"row\">Bram José</th><td>2</td>"), std::string::npos);
    EXPECT_NE(page.find("href=\"family-child-2.html\""), std::string::npos);
    EXPECT_NE(readFile(dir + "/family-child-1.html").find("reken-report-data"), std::string::npos);

    ASSERT_EQ(run("--rename-child 'Bram José' Bas").status, 0);
    const HostRun removed = run("--remove-child bas");
    ASSERT_EQ(removed.status, 0) << removed.err;
    // Only the start of the new folder name is checked, as what follows "removed-" differs from
    // run to run.
    EXPECT_NE(removed.out.find("child-2.removed-"), std::string::npos) << removed.out;
    EXPECT_EQ(run("--children").out, "Anna\n");
    EXPECT_EQ(autoplay("", 1).status, 0); // one child again: no --child needed
    // Anna's progress stays in child-1 even when she is the only child left, and goes on from 4 to
    // 5.
    EXPECT_EQ(unlockLevelIn(data + "/child-1"), 5);
}

TEST_F(HeadlessChildrenTest, WhatCannotBeDoneIsOneLineAndStatusTwo) {
    ASSERT_EQ(run("--add-child Anna").status, 0);
    ASSERT_EQ(run("--add-child Bram").status, 0);
    // Each case needs the two children added above. The long name counts 17 characters, one over
    // the limit, and the names differing only in case show that duplicates are found regardless of
    // it.
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"--autoplay 1", "headless: several children: choose one with --child NAME\n"},
        {"--monkey 10", "headless: several children: choose one with --child NAME\n"},
        {"--autoplay 1 --child Zoe",
         "headless: there is no child named Zoe (--children lists them)\n"},
        {"--add-child ''", "headless: a name cannot be empty\n"},
        {"--add-child a/b", "headless: a name cannot hold a slash\n"},
        {"--add-child ..", "headless: a name holds only letters, digits, spaces and hyphens, not "
                           "'.'\n"},
        {"--add-child ANNA", "headless: there is already a child named Anna\n"},
        {"--add-child 'Anna-Sofie Maria1'",
         "headless: 'Anna-Sofie Maria1' is longer than 16 characters\n"},
        {"--rename-child Bram anna", "headless: there is already a child named Anna\n"},
        {"--remove-child Zoe", "headless: there is no child named Zoe\n"},
    };
    for (const auto& c : cases) {
        const HostRun result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.arguments;
        // The whole of standard error is compared, so a second line or a usage text would fail the
        // case.
        EXPECT_EQ(result.err, c.line) << c.arguments;
    }
    // Managing children and playing cannot go together in one command. rfind with position 0
    // matches only at the very start of the text.
    const HostRun combined = run("--add-child Kim --autoplay 1");
    EXPECT_EQ(combined.status, 2);
    EXPECT_EQ(combined.err.rfind("headless: --add-child, --rename-child", 0), 0u) << combined.err;
    // None of the refused commands may have changed the list, Kim's included.
    EXPECT_EQ(run("--children").out, "Anna\nBram\n");
}

} // namespace
