// Children of one data folder: the name rule, each child's folder, and the move from one child
// to two, killed at every step.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/services/FileSettingsBackend.h"
#include "engine/services/WallClock.h"
#include "host/ChildName.h"
#include "host/Children.h"
#include "host/SqliteHistory.h"

namespace fs = std::filesystem;

namespace {

using Progress = std::map<std::string, int>;

// Compared as a whole map after each move, so a lost key, an older value or an empty file all show
// up as a difference.
const Progress FIRST_CHILD_PROGRESS = {{"unlocklevel", 7}, {"highscore1", 290}, {"stars1", 3}};
constexpr int FIRST_CHILD_ANSWERS = 12;

class ChildrenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "/children-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // A fixed clock makes the date in a removed child's folder name predictable: the tests
        // expect it to end in .removed-2025-12-25.
        engine::WallClock::getInstance().setSource([] {
            return engine::WallTime{1766620800000, 60}; // 2025-12-25 00:00 UTC, 01:00 local
        });
    }
    void TearDown() override {
        // The clock is shared by the whole process, so the fixed time is taken off before another
        // test runs.
        engine::WallClock::getInstance().setSource({});
        fs::remove_all(dir);
    }

    // A data folder as a device with one child has it today: progress with its backup, a
    // history and a window state, and no index.
    void makeOneChildFolder(const std::string& folder) const {
        // Also works when the folder is already there, as when a test passes the data folder
        // itself.
        fs::create_directories(folder);
        engine::FileSettingsBackend settings(folder);
        Progress earlier = FIRST_CHILD_PROGRESS;
        // Two saves with different levels, 6 and then 7, leave the older one as the backup. A read
        // that fell back on the backup would give 6 and fail the comparison.
        earlier["unlocklevel"] = 6;
        ASSERT_TRUE(settings.save(earlier));
        ASSERT_TRUE(settings.save(FIRST_CHILD_PROGRESS));
        SqliteHistory history;
        std::string error;
        ASSERT_TRUE(history.open(folder, error)) << error;
        // Each answer is a different sum, i + 1, so the third row is 3 + 1 = 4. Later only the
        // number of rows is compared.
        for (int i = 1; i <= FIRST_CHILD_ANSWERS; ++i) {
            PracticeAnswer answer;
            answer.level = 1;
            answer.exercise = i;
            answer.first = i;
            answer.second = 1;
            answer.correctResult = i + 1;
            answer.givenAnswer = i + 1;
            answer.right = true;
            ASSERT_TRUE(history.recordAnswer(answer));
        }
        std::ofstream(folder + "/window.txt") << "width=480\nheight=720\nfullscreen=0\n";
        // A file the move has to leave alone: the tests look for it in the data folder afterwards.
        std::ofstream(folder + "/notes.txt") << "not the game's\n";
    }

    static std::vector<std::string> namesIn(const Children& children) {
        std::vector<std::string> names;
        for (const Children::Child& child : children.list()) {
            names.push_back(child.name);
        }
        return names;
    }

    // The first child's progress and history read back whole from wherever the index says.
    static void expectFirstChildWhole(const Children& children, const std::string& context) {
        // Needs at least one named child; at() throws on an empty list. The first child must stay
        // first in the list through each change.
        const Children::Child first = children.list().at(0);
        const std::string folder = children.folderOf(first);
        // A new backend is opened on the folder, so the values come from the disk and not from
        // anything kept in memory.
        EXPECT_EQ(engine::FileSettingsBackend(folder).load(), FIRST_CHILD_PROGRESS) << context;
        SqliteHistory history;
        std::string error;
        // A failed ASSERT leaves only this helper. The calling test goes on, though it is marked
        // as failed.
        ASSERT_TRUE(history.openForReading(folder, error)) << context << ": " << error;
        EXPECT_EQ(history.answers().size(), static_cast<size_t>(FIRST_CHILD_ANSWERS)) << context;
        std::ifstream window(folder + "/window.txt");
        EXPECT_TRUE(window.good()) << context;
    }

    std::string dir;
};

TEST(ChildNameTest, NamesAtTheEdgesOfTheRule) {
    const std::string sixteen = "Anna-Sofie Maria"; // 16 characters
    // The limit counts characters, not bytes, and the accented rows tell the two apart: 16 letters
    // of two bytes each pass at 32 bytes, while 17 plain letters do not.
    const struct {
        std::string name;
        bool good;
        const char* why; // part of the reason given
    } cases[] = {
        {"Anna", true, ""},
        {"A", true, ""},
        {sixteen, true, ""},
        {sixteen + "x", false, "longer than 16"},
        {"Zoë Ñúñez Ångel", true, ""}, // 15 characters, 19 bytes
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         true, ""}, // 16 accented letters, 32 bytes
        {"Jan 2", true, ""},
        {"", false, "empty"},
        {"a/b", false, "slash"},
        {".", false, "'.'"},
        {"..", false, "'.'"},
        {"Anna\n", false, "control character"},
        {"Anna\t", false, "control character"},
        {" Anna", false, "space"},
        {"Anna ", false, "space"},
        {"Ann\xC3", false, "UTF-8"},       // cut short
        {"\xC0\xAF", false, "UTF-8"},      // an overlong slash
        {"Jose\xCC\x81", false, "U+0301"}, // a combining accent is not recomposed
        {"2\xC3\x97"
         "3",
         false, "U+00D7"}, // the multiplication sign
        {"Anna_B", false, "'_'"},
        {"\xE2\x98\x83", false, "U+2603"},
    };
    for (const auto& c : cases) {
        const std::string problem = ChildName::problemWith(c.name);
        EXPECT_EQ(problem.empty(), c.good) << "'" << c.name << "': " << problem;
        // Only a part of the reason is matched, so its wording may change around that part.
        EXPECT_NE(problem.find(c.why), std::string::npos) << "'" << c.name << "': " << problem;
    }
}

TEST(ChildNameTest, NamesThatDifferOnlyInCaseAreTheSameChild) {
    EXPECT_TRUE(ChildName::sameChild("anna", "ANNA"));
    // Case is folded for accented letters as well as plain ones, but the accent itself still
    // counts: Zoe and Zoë are two children.
    EXPECT_TRUE(ChildName::sameChild("Zoë", "ZOË"));
    EXPECT_TRUE(ChildName::sameChild("ñúñez", "ÑÚÑEZ"));
    EXPECT_FALSE(ChildName::sameChild("Zoe", "Zoë"));
    EXPECT_FALSE(ChildName::sameChild("Ann", "Anna"));
}

TEST_F(ChildrenTest, TheFirstNameGoesToTheChildAlreadyPlayingAndNothingMoves) {
    makeOneChildFolder(dir);
    Children children(dir);
    std::string error;
    ASSERT_TRUE(children.load(error)) << error;
    EXPECT_TRUE(children.list().empty());
    std::string folder;
    // With no child named yet, an empty choice means the data folder itself.
    ASSERT_TRUE(children.folderToPlay("", folder, error));
    EXPECT_EQ(folder, dir);

    // One name alone creates no child folder: the files stay where they are and only the index is
    // new. The move waits for a second child.
    ASSERT_EQ(children.add("Anna", error), Children::Outcome::Done) << error;
    ASSERT_TRUE(children.folderToPlay("", folder, error));
    EXPECT_EQ(folder, dir);
    ASSERT_TRUE(children.folderToPlay("ANNA", folder, error));
    EXPECT_EQ(folder, dir);
    expectFirstChildWhole(children, "one named child");
}

TEST_F(ChildrenTest, AddingRenamingAndRemovingChildren) {
    makeOneChildFolder(dir);
    Children children(dir);
    std::string error, keptAs;
    ASSERT_TRUE(children.load(error));
    ASSERT_EQ(children.add("Anna", error), Children::Outcome::Done);
    // This second name is what moves Anna's files out of the data folder and into child-1.
    ASSERT_EQ(children.add("Bram", error), Children::Outcome::Done) << error;
    ASSERT_EQ(children.add("Zoë", error), Children::Outcome::Done) << error;
    EXPECT_EQ(namesIn(children), (std::vector<std::string>{"Anna", "Bram", "Zoë"}));
    expectFirstChildWhole(children, "three children");

    // The comparison ignores case, and the message gives the name as it is stored, Bram, not as it
    // was typed.
    EXPECT_EQ(children.add("bram", error), Children::Outcome::Refused);
    EXPECT_NE(error.find("already a child named Bram"), std::string::npos) << error;
    EXPECT_EQ(children.add("a/b", error), Children::Outcome::Refused);
    // Another child's name is refused in whatever case it is typed. Changing the case of a child's
    // own name, as two lines below, is no clash.
    EXPECT_EQ(children.rename("Bram", "ANNA", error), Children::Outcome::Refused);
    EXPECT_EQ(children.rename("Nobody", "Kim", error), Children::Outcome::Refused);
    EXPECT_EQ(children.rename("Bram", "BRAM", error), Children::Outcome::Done) << error;
    EXPECT_EQ(children.rename("zoë", "Zoë Ñúñez", error), Children::Outcome::Done) << error;

    std::string folder, bramFolder;
    ASSERT_TRUE(children.folderToPlay("bram", bramFolder, error));
    // A marker that follows this folder: it must turn up in the folder kept aside, and must not be
    // seen by the Bram added later.
    std::ofstream(bramFolder + "/settings.txt") << "kept\n";
    // With two or more children an empty choice is refused rather than guessed, as a guess could
    // write one child's progress over another's.
    EXPECT_FALSE(children.folderToPlay("", folder, error));
    EXPECT_EQ(error, "several children: choose one with --child NAME");

    ASSERT_EQ(children.remove("Bram", keptAs, error), Children::Outcome::Done) << error;
    // Removal renames the folder and deletes nothing. The suffix is the day on the fixed clock,
    // and keptAs tells the caller where the files went.
    EXPECT_EQ(keptAs, bramFolder + ".removed-2025-12-25");
    EXPECT_TRUE(fs::exists(keptAs + "/settings.txt"));
    EXPECT_FALSE(fs::exists(bramFolder));
    EXPECT_EQ(children.remove("Zoë Ñúñez", keptAs, error), Children::Outcome::Done) << error;
    // Anna is the last one left, and the last child cannot be removed.
    EXPECT_EQ(children.remove("Anna", keptAs, error), Children::Outcome::Refused);

    // Read again from the disk, as the next run does.
    Children again(dir);
    ASSERT_TRUE(again.load(error));
    EXPECT_EQ(namesIn(again), (std::vector<std::string>{"Anna"}));
    ASSERT_TRUE(again.folderToPlay("", folder, error));
    // Back to one child, but her files stay in child-1 and are not moved up to the data folder
    // again.
    EXPECT_EQ(folder, dir + "/child-1");
    // Ids are never given again: a new child cannot meet a removed one's folder.
    ASSERT_EQ(again.add("Bram", error), Children::Outcome::Done);
    ASSERT_TRUE(again.folderToPlay("Bram", folder, error));
    // Anna had 1, Bram 2 and Zoë 3. The last two are gone, yet the next id is 4, and it was worked
    // out by an object that knew only what was on the disk.
    EXPECT_EQ(folder, dir + "/child-4");
    EXPECT_FALSE(fs::exists(folder + "/settings.txt"));
}

TEST_F(ChildrenTest, ALostListOfChildrenIsRefusedRatherThanPlayedOverAnEmptyFolder) {
    makeOneChildFolder(dir);
    Children children(dir);
    std::string error;
    ASSERT_TRUE(children.load(error));
    ASSERT_EQ(children.add("Anna", error), Children::Outcome::Done);
    ASSERT_EQ(children.add("Bram", error), Children::Outcome::Done);
    fs::remove(dir + "/children.txt");
    // The backup has to go too, or the list could still be read from it.
    fs::remove(dir + "/children.txt.bak");
    Children lost(dir);
    EXPECT_FALSE(lost.load(error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    // A refused load must leave the children's folders as they were, so that the list can still be
    // put right by hand.
    EXPECT_TRUE(fs::exists(dir + "/child-1/settings.txt"));
    EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
}

TEST_F(ChildrenTest, ARemovalCutShortKeepsTheFolderAsideOnTheNextRun) {
    makeOneChildFolder(dir);
    Children children(dir);
    std::string error, keptAs;
    ASSERT_TRUE(children.load(error));
    ASSERT_EQ(children.add("Anna", error), Children::Outcome::Done);
    ASSERT_EQ(children.add("Bram", error), Children::Outcome::Done);
    // Killed once the index no longer names Bram, before his folder was moved.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set only in the forked process and only after both adds, so the first step it meets
        // belongs to the removal. SIGKILL cannot be caught, so no destructor or cleanup runs, as
        // in a real kill.
        children.setStepHook([] { ::raise(SIGKILL); });
        children.remove("Bram", keptAs, error);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // If the hook were never called, the process would reach _exit and end normally, and the test
    // would stop here instead of passing without a kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::exists(dir + "/child-2"));
    Children again(dir);
    // Loading finishes the removal: child-2 is in the folder but not in the index, so it is moved
    // aside under the dated name.
    ASSERT_TRUE(again.load(error));
    EXPECT_EQ(namesIn(again), (std::vector<std::string>{"Anna"}));
    EXPECT_FALSE(fs::exists(dir + "/child-2"));
    EXPECT_TRUE(fs::is_directory(dir + "/child-2.removed-2025-12-25"));
    expectFirstChildWhole(again, "after the removal");
}

// Every step of the move from one child to two, killed with SIGKILL there: the data folder
// reads as the old layout or the new one, the first child's progress and history whole, and
// the next run finishes the change.
TEST_F(ChildrenTest, TheMoveToTwoChildrenKilledAtEveryStepKeepsTheFirstChildsProgress) {
    // A template with Anna named and her files still in the data folder. Each run works on its own
    // copy, so all of them start from the same state.
    const std::string prepared = dir + "/prepared";
    makeOneChildFolder(prepared);
    {
        Children children(prepared);
        std::string error;
        ASSERT_TRUE(children.load(error));
        ASSERT_EQ(children.add("Anna", error), Children::Outcome::Done);
    }
    // Counted from an uninterrupted run and not written down as a number, so a step added to the
    // move later is killed in its turn as well.
    int steps = 0;
    {
        const std::string counted = dir + "/counted";
        fs::copy(prepared, counted, fs::copy_options::recursive);
        Children children(counted);
        std::string error;
        ASSERT_TRUE(children.load(error));
        // Set after load, so that only the steps of the add are counted.
        children.setStepHook([&steps] { ++steps; });
        ASSERT_EQ(children.add("Bram", error), Children::Outcome::Done) << error;
        expectFirstChildWhole(children, "uninterrupted");
        for (const auto& entry : fs::directory_iterator(counted)) {
            const std::string name = entry.path().filename().string();
            // Finding children.txt at position 0 is a test for a prefix, which lets its .bak copy
            // through. Any other loose file is a leftover of the move.
            EXPECT_TRUE(entry.is_directory() || name.rfind("children.txt", 0) == 0 ||
                        name == "notes.txt")
                << name << " left in the data folder";
        }
    }
    // A lower bound, because with too few steps reported the loop below would pass while testing
    // little or nothing.
    ASSERT_GE(steps, 8); // folders, one link a file, the index, the old names
    for (int stop = 1; stop <= steps; ++stop) {
        const std::string folder = dir + "/stop-" + std::to_string(stop);
        fs::copy(prepared, folder, fs::copy_options::recursive);
        // The kill has to happen in a process of its own, since it would otherwise end the test
        // run too.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Children children(folder);
            std::string error;
            int step = 0;
            children.setStepHook([&step, stop] {
                // Counted up before the comparison, so steps are numbered from 1: with stop at 3,
                // the third call is the one that kills.
                if (++step == stop) {
                    ::raise(SIGKILL);
                }
            });
            children.load(error);
            children.add("Bram", error);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "step " << stop;

        const std::string context = "killed at step " + std::to_string(stop);
        Children after(folder);
        std::string error;
        // read comes before load, so that what the kill left behind is judged before load can
        // finish the change.
        ASSERT_TRUE(after.read(error)) << context;
        const std::vector<std::string> names = namesIn(after);
        // The index names either one child or both, with nothing in between, and the first child
        // must be whole in either case.
        ASSERT_TRUE(names == std::vector<std::string>{"Anna"} ||
                    names == (std::vector<std::string>{"Anna", "Bram"}))
            << context;
        expectFirstChildWhole(after, context);

        ASSERT_TRUE(after.load(error)) << context;
        // A kill before the index named Bram means the add has to be asked for again. After that
        // point a second add would be refused as a name already taken.
        if (names.size() == 1) {
            ASSERT_EQ(after.add("Bram", error), Children::Outcome::Done) << context << error;
        }
        EXPECT_EQ(namesIn(after), (std::vector<std::string>{"Anna", "Bram"})) << context;
        expectFirstChildWhole(after, context + ", finished");
        // The old name in the data folder must be gone once the change is finished, wherever the
        // kill fell, or the progress would be found in two places.
        EXPECT_FALSE(fs::exists(folder + "/settings.txt")) << context;
        fs::remove_all(folder);
    }
}

} // namespace
