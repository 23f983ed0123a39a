// The folders and files a host reads and writes: the data folder, the assets folder, output files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/AssetFolder.h"
#include "host/DataFolder.h"
#include "host/OutputFile.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "/host-files-XXXXXX";
        // mkdtemp replaces the X characters in place, so the string must be writable and holds the
        // real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The immutable flag has to go first: while it is set, even root can neither change the
        // mode nor remove the folder.
        if (immutable) {
            std::system(("chattr -i '" + dir + "/locked' 2>/dev/null").c_str());
        }
        ::chmod((dir + "/locked").c_str(), 0755);
        fs::remove_all(dir);
    }

    // A folder this process cannot write in, even as root (where permission bits do not count).
    bool makeUnwritableFolder(std::string& folder) {
        folder = dir + "/locked";
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0555);
        // Root ignores the 0555 mode, so the immutable attribute does the work there. Not every
        // filesystem supports it, and the caller gets false when chattr fails. The flag is
        // remembered for TearDown.
        if (::geteuid() == 0) {
            immutable = std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) == 0;
            return immutable;
        }
        return true;
    }

    std::string dir;
    bool immutable = false;
};

TEST_F(HostFilesTest, ADataFolderThatCannotHoldProgressIsRefusedNamingIt) {
    std::ofstream(dir + "/file") << "x";
    struct Case {
        std::string path;
        std::string cause;
    };
    std::vector<Case> cases = {
        {dir + "/file", "is not a folder"},
        {"/dev/null", "is not a folder"},
        {dir + "/file/below", "cannot make the data folder"},
        {"/proc/self", "is on a system filesystem"},
        {"/proc/rekeneiland", "cannot make the data folder"},
    };
    // Room for the folder's name but not for the longest name the game keeps in it.
    std::string tooLong = dir;
    // Adds folders of at most 200 characters until the path is exactly 4060 long. Each name stays
    // below the usual limit of 255, so it is the whole path, with a file name added, that passes
    // the Linux limit of 4096 bytes.
    while (tooLong.size() < 4060) {
        tooLong += "/" + std::string(std::min<std::size_t>(200, 4060 - tooLong.size() - 1), 'd');
    }
    cases.push_back({tooLong, "File name too long"});
    std::string unwritable;
    if (makeUnwritableFolder(unwritable)) {
        cases.push_back({unwritable, "cannot write in the data folder"});
    } else {
        // Fails the test openly, so that a missing case does not go unnoticed; the other cases
        // still run.
        ADD_FAILURE() << "no way to make a folder root cannot write in (chattr)";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DataFolder folder;
        std::string error;
        EXPECT_FALSE(folder.open(c.path, error));
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

TEST_F(HostFilesTest, ANewDataFolderIsMadeWithItsParents) {
    DataFolder folder;
    std::string error;
    ASSERT_TRUE(folder.open(dir + "/a/b/c/", error)) << error;
    // The slash at the end is dropped from the stored path.
    EXPECT_EQ(folder.path(), dir + "/a/b/c");
    EXPECT_TRUE(fs::is_directory(dir + "/a/b/c"));
}

// The lock belongs to the process: a second one on the same folder is refused while the first
// lives, and the folder is free again once it is gone.
TEST_F(HostFilesTest, ASecondProcessOnTheSameDataFolderIsRefused) {
    DataFolder first;
    std::string error;
    ASSERT_TRUE(first.open(dir, error)) << error;

    // Opens the folder in a forked process and reports through the exit code: 0 opened, 1 refused
    // with the expected text and folder, 2 refused with another message. _exit skips the exit
    // handlers and stream buffers that the child copied from the test program.
    auto openInChild = [this]() {
        const pid_t child = ::fork();
        if (child == 0) {
            DataFolder second;
            std::string childError;
            const bool opened = second.open(dir, childError);
            const bool named =
                childError.find("in use by another Rekeneiland") != std::string::npos &&
                childError.find(dir) != std::string::npos;
            ::_exit(opened ? 0 : named ? 1 : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that was ended by a signal has no exit code and gives -1, which matches neither
        // expectation.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(openInChild(), 1) << "refused, naming the folder";
    // Destroying the object releases the lock in the middle of the test. A new one is built in the
    // same place because the destructor runs on first again at the end of the scope.
    first.~DataFolder();
    new (&first) DataFolder();
    EXPECT_EQ(openInChild(), 0) << "free once the first is gone";
}

// flock needs no write access: a lock file another user left behind (a start with sudo) does
// not keep the folder's owner out.
TEST_F(HostFilesTest, ALockFileLeftByAnotherUserStillLocks) {
    {
        // The inner scope leaves the lock file on disk but releases the lock before the child
        // tries to take it.
        DataFolder first;
        std::string error;
        ASSERT_TRUE(first.open(dir, error)) << error;
    }
    const std::string lock = dir + "/" + DataFolder::LOCK_FILE;
    ::chmod(lock.c_str(), 0444);
    ::chmod(dir.c_str(), 0755);
    // For an ordinary user, mode 0444 already makes the lock file unwritable. Root would pass
    // that, so the folder goes to user 65534 while the lock file stays with root at 0644: the
    // child can read it but not write it.
    if (::geteuid() == 0) {
        ::chmod(lock.c_str(), 0644);
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The group must change before the user, since setgid is no longer allowed once root is
        // given up. Doing this in a child leaves the test process its own rights.
        const bool user = ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
        DataFolder folder;
        std::string error;
        const bool opened = user && folder.open(dir, error);
        if (!opened) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        ::_exit(opened ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(HostFilesTest, AnExplicitAssetsFolderIsTheOnlyOneTried) {
    // A usable assets folder needs both hd and sd; half has only hd and is refused.
    fs::create_directories(dir + "/good/hd");
    fs::create_directories(dir + "/good/sd");
    fs::create_directories(dir + "/half/hd");
    std::string error;
    EXPECT_EQ(AssetFolder::find(dir + "/good", {}, error), dir + "/good");
    EXPECT_EQ(AssetFolder::find("", {dir + "/half", dir + "/good"}, error), dir + "/good");

    // The complete folder in the list is not used as a fallback when the explicit path fails.
    EXPECT_EQ(AssetFolder::find(dir + "/half", {dir + "/good"}, error), "");
    EXPECT_NE(error.find("no assets folder at " + dir + "/half"), std::string::npos) << error;
    EXPECT_EQ(AssetFolder::find("", {dir + "/half"}, error), "");
    EXPECT_NE(error.find(dir + "/half"), std::string::npos) << error;
}

TEST_F(HostFilesTest, OutputFilesReplaceRegularFilesOnly) {
    const std::string file = dir + "/dump.json";
    std::string error;
    ASSERT_TRUE(OutputFile::write(file, "first", error)) << error;
    ASSERT_TRUE(OutputFile::write(file, "second", error)) << error;
    EXPECT_EQ(readFile(file), "second");

    std::ofstream(dir + "/target") << "kept";
    fs::create_symlink(dir + "/target", dir + "/link");
    fs::create_directory(dir + "/folder");
    // A fifo without a reader would block a plain open for writing, so the refusal has to come
    // before that.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
    for (const std::string name : {"link", "folder", "fifo"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(OutputFile::write(dir + "/" + name, "new", error));
        EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    EXPECT_EQ(readFile(dir + "/target"), "kept") << "never written through the link";
    // Writes to /dev/full fail as if the disk were full.
    EXPECT_FALSE(OutputFile::write("/dev/full", "x", error)) << "a device is never replaced";
    EXPECT_FALSE(OutputFile::write(dir + "/missing/shot.png", "x", error));
    EXPECT_NE(error.find(dir + "/missing/shot.png"), std::string::npos) << error;
    // The finished dump.json does not match, because nothing follows its extension; a temporary
    // name with a suffix after it would.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().string().find(".json."), std::string::npos)
            << "no temporary file left: " << entry.path();
    }
}

} // namespace
