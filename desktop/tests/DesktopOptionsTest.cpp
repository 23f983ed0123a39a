/*
 * Checks how the desktop's command line is parsed and how the language and data folder follow from
 * the environment. The parsing tests go through one helper that builds an argv from literals. The
 * environment tests share a fixture that clears the variables concerned and restores them, so
 * results do not depend on the machine's own settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopOptions.h"

namespace {

// Puts a program name first, as a real argv has. The pointers are taken only once all words are in
// the vector, because adding more could move the strings they point into.
bool parse(std::initializer_list<const char*> arguments, DesktopOptions& options,
           std::string& error) {
    std::vector<std::string> words{"rekeneiland"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    return options.parse(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(DesktopOptionsTest, WindowSizes) {
    struct Case {
        const char* text;
        bool accepted;
        int width, height;
    };
    // An upper-case X is accepted as well. Refused are a zero, missing, negative or far too large
    // side, a third number and a trailing space.
    const Case cases[] = {
        {"640x960", true, 640, 960}, {"320X480", true, 320, 480}, {"0x480", false, 0, 0},
        {"480x", false, 0, 0},       {"480x720x3", false, 0, 0},  {"-5x10", false, 0, 0},
        {"480x720 ", false, 0, 0},   {"99999x10", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DesktopOptions options;
        std::string error;
        EXPECT_EQ(parse({"--size", c.text}, options, error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(options.windowWidth, c.width);
            EXPECT_EQ(options.windowHeight, c.height);
        } else {
            // The message must quote the refused text, so that the user sees which value was
            // wrong.
            EXPECT_NE(error.find(c.text), std::string::npos);
        }
    }
}

TEST(DesktopOptionsTest, DefaultsAndBadArguments) {
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.windowWidth, 480);
    EXPECT_EQ(options.windowHeight, 720);
    EXPECT_TRUE(options.script.empty());

    // The same options object is used again; each value is checked in the field its option fills.
    ASSERT_TRUE(parse({"--lang", "es", "--data-dir", "/d", "--assets", "/a", "--script", "-"},
                      options, error));
    EXPECT_EQ(options.language, "es");
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.assetsDir, "/a");
    EXPECT_EQ(options.script, "-");

    EXPECT_FALSE(parse({"--lang"}, options, error));
    EXPECT_EQ(error, "missing value after --lang");
    EXPECT_FALSE(parse({"--fullscreen"}, options, error));
    EXPECT_EQ(error, "unknown option --fullscreen");
    // The error still holds the text of the unknown option here, so this also checks that parse()
    // empties it when help is asked for.
    EXPECT_FALSE(parse({"--help"}, options, error));
    EXPECT_EQ(error, "");
}

// Sets the locale and data variables for one test and puts them back afterwards.
class EnvironmentTest : public ::testing::Test {
protected:
    // The saved values match these names by position, so the list must not change between SetUp()
    // and TearDown().
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_MESSAGES", "LANG", "XDG_DATA_HOME",
                                            "HOME"};

    void SetUp() override {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            // A variable that was not set is kept as nullopt, apart from one set to an empty
            // string, so that each is put back as it was.
            saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) {
                ::setenv(NAMES[i], saved[i]->c_str(), 1);
            } else {
                ::unsetenv(NAMES[i]);
            }
        }
    }

    // Starts empty for each test, since GoogleTest makes a new fixture object every time.
    std::vector<std::optional<std::string>> saved;
};

// The variables add up from step to step: LC_MESSAGES overrides LANG, and LC_ALL overrides both
// once it is not empty. Only the part before the underscore counts, and the plain C locale gives
// English.
TEST_F(EnvironmentTest, LanguageComesFromTheFirstLocaleVariableSet) {
    EXPECT_EQ(DesktopOptions::languageFromEnvironment(), "");
    ::setenv("LANG", "es_ES.UTF-8", 1);
    EXPECT_EQ(DesktopOptions::languageFromEnvironment(), "es");
    ::setenv("LC_MESSAGES", "nl_BE@euro", 1);
    EXPECT_EQ(DesktopOptions::languageFromEnvironment(), "nl");
    ::setenv("LC_ALL", "", 1); // empty counts as not set
    EXPECT_EQ(DesktopOptions::languageFromEnvironment(), "nl");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(DesktopOptions::languageFromEnvironment(), "en");
}

// Each step keeps the variables set before it. The relative XDG_DATA_HOME falls back to the folder
// under HOME, while the absolute one wins although HOME is still set.
TEST_F(EnvironmentTest, DataFolderFollowsTheXdgRules) {
    EXPECT_EQ(DesktopOptions::defaultDataDir(), "");
    ::setenv("HOME", "/home/kind", 1);
    EXPECT_EQ(DesktopOptions::defaultDataDir(), "/home/kind/.local/share/rekeneiland");
    ::setenv("XDG_DATA_HOME", "relative/data", 1); // ignored: not absolute
    EXPECT_EQ(DesktopOptions::defaultDataDir(), "/home/kind/.local/share/rekeneiland");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(DesktopOptions::defaultDataDir(), "/data/rekeneiland");
}

} // namespace
