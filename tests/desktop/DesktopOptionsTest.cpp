/*
 * Checks how the desktop program reads its command line, what it refuses and the exact words it
 * answers with. Most cases go through the parse helper, which adds a program name and reduces the
 * result to run or not run; the options and the error text are then compared. Limits that depend
 * on the display are tested in a second step, on options that have already been parsed. Tables of
 * cases use new options for each row, so nothing carries over from the row before.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "desktop/DesktopOptions.h"

namespace {

// False covers a refused command line as well as a request for help, so a test that must tell
// these apart calls DesktopOptions::parse itself.
bool parse(std::initializer_list<const char*> arguments, DesktopOptions& options,
           std::string& error) {
    // The first entry stands for the program name, which takes the place argv[0] has in a real
    // start.
    std::vector<const char*> argv{"rekeneiland"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return options.parse(static_cast<int>(argv.size()), argv.data(), error) ==
           CommandLine::Result::Run;
}

TEST(DesktopOptionsTest, WindowSizes) {
    struct Case {
        const char* text;
        bool accepted;
        int width, height;
    };
    // Either case of the x is accepted, but the text must be two numbers and nothing more, so a
    // trailing space or a third number is refused. 160x240 is the smallest size: 159x240 and
    // 160x239 each miss it by one. Width may exceed height, as in 900x500.
    const Case cases[] = {
        {"640x960", true, 640, 960}, {"320X480", true, 320, 480},  {"0x480", false, 0, 0},
        {"480x", false, 0, 0},       {"480x720x3", false, 0, 0},   {"-5x10", false, 0, 0},
        {"480x720 ", false, 0, 0},   {"99999x10", false, 0, 0},    {"160x240", true, 160, 240},
        {"900x500", true, 900, 500}, {"159x240", false, 0, 0},     {"160x239", false, 0, 0},
        {"1x1", false, 0, 0},        {"99999x99999", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DesktopOptions options;
        std::string error;
        EXPECT_EQ(parse({"--size", c.text}, options, error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(options.windowWidth, c.width);
            EXPECT_EQ(options.windowHeight, c.height);
            EXPECT_TRUE(options.sizeGiven);
        } else {
            // It says what it takes, not that the form was wrong.
            EXPECT_EQ(error, std::string("--size takes a window size WxH from 160x240 up to the "
                                         "largest display's size (e.g. 480x720), not '") +
                                 c.text + "'");
        }
    }
}

TEST(DesktopOptionsTest, DefaultsAndBadArguments) {
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.windowWidth, 480);
    EXPECT_EQ(options.windowHeight, 720);
    EXPECT_FALSE(options.sizeGiven) << "the remembered size may be used";
    EXPECT_TRUE(options.script.empty());

    ASSERT_TRUE(parse({"--lang", "es", "--data-dir", "/d", "--assets", "/a", "--script", "-"},
                      options, error));
    EXPECT_EQ(options.language, "es");
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.assetsDir, "/a");
    EXPECT_EQ(options.script, "-");

    // A value is missing both at the end of the line and when another option follows. In the
    // second case --data-dir must not be swallowed as the language. The lone "-" given to --script
    // above is a value, not an option.
    EXPECT_FALSE(parse({"--lang"}, options, error));
    EXPECT_EQ(error, "--lang needs a value");
    EXPECT_FALSE(parse({"--lang", "--data-dir", "/d"}, options, error));
    EXPECT_EQ(error, "--lang needs a value");
    EXPECT_FALSE(parse({"--fullscreen"}, options, error));
    EXPECT_EQ(error, "unknown option --fullscreen");
    // Help is its own result, which the parse helper would turn into a plain false.
    const char* help[] = {"rekeneiland", "--help"};
    EXPECT_EQ(options.parse(2, help, error), CommandLine::Result::Help);
    EXPECT_NE(DesktopOptions::usage().find("--log FILE"), std::string::npos);
}

} // namespace

TEST(DesktopOptionsTest, ReportWithOrWithoutAFile) {
    struct Case {
        // The words of a row live in an array tied to this list, and that array lasts as long as
        // the table. Copying the list elsewhere would not keep the words alive.
        std::initializer_list<const char*> words;
        bool report;
        const char* file;
        const char* dataDir;
    };
    // The file name is optional: the word after --report is taken unless it is an option. So
    // "--report --data-dir /d" leaves the file empty and still sets the folder, while a lone "-"
    // is taken as the file.
    const Case cases[] = {
        {{}, false, "", ""},
        {{"--report"}, true, "", ""},
        {{"--report", "out.html"}, true, "out.html", ""},
        {{"--report", "--data-dir", "/d"}, true, "", "/d"},
        {{"--report", "-", "--data-dir", "/d"}, true, "-", "/d"},
    };
    for (const Case& c : cases) {
        DesktopOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.words, options, error)) << error;
        EXPECT_EQ(options.report, c.report);
        EXPECT_EQ(options.reportFile, c.file);
        EXPECT_EQ(options.dataDir, c.dataDir);
    }
    EXPECT_NE(DesktopOptions::usage().find("--report [FILE]"), std::string::npos);
}

// What the display allows is known once SDL runs: a --size beyond the largest display is refused
// with that display's size; without --size nothing is refused (a remembered size is shrunk).
TEST(DesktopOptionsTest, ASizeBeyondTheLargestDisplayIsRefused) {
    struct Case {
        std::initializer_list<const char*> words;
        int displayWidth, displayHeight;
        bool fits;
    };
    // The limit itself still fits, and one pixel more does not. 800x1200 on a 1280x800 display
    // fails by its height alone, so both sides count and the display is not turned. The row
    // without --size passes although the default 480x720 is larger than 320x200.
    const Case cases[] = {
        {{"--size", "1920x1080"}, 1920, 1080, true},
        {{"--size", "1921x1080"}, 1920, 1080, false},
        {{"--size", "10000x10000"}, 1280, 800, false},
        {{"--size", "800x1200"}, 1280, 800, false},
        {{}, 320, 200, true},
        {{"--size", "10000x10000"}, 0, 0, true}, // no display known: the window manager decides
    };
    for (const Case& c : cases) {
        DesktopOptions options;
        std::string error;
        // Parsing must accept even 10000x10000, because the display size comes in only with the
        // call below.
        ASSERT_TRUE(parse(c.words, options, error)) << error;
        SCOPED_TRACE(std::to_string(options.windowWidth) + "x" +
                     std::to_string(options.windowHeight));
        EXPECT_EQ(options.sizeFitsLargestDisplay(c.displayWidth, c.displayHeight, error), c.fits);
        if (!c.fits) {
            EXPECT_NE(error.find("here at most " + std::to_string(c.displayWidth) + "x" +
                                 std::to_string(c.displayHeight)),
                      std::string::npos)
                << error;
        }
    }
}

TEST(DesktopOptionsTest, VersionAndLanguages) {
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--version"}, options, error));
    EXPECT_TRUE(options.version);
    // rfind with position 0 can match only at the start, so this checks the prefix; the next line
    // makes sure something follows it.
    EXPECT_EQ(DesktopOptions::versionLine().rfind("rekeneiland ", 0), 0u);
    EXPECT_GT(DesktopOptions::versionLine().size(), std::string("rekeneiland ").size());

    struct Case {
        const char* code;
        bool known;
    };
    // The game reads the first two letters: nl_BE is Dutch, a lone "n" is not.
    const Case cases[] = {{"", true},    {"nl", true},    {"nl_BE", true}, {"es", true},
                          {"en", true},  {"en_GB", true}, {"xx", false},   {"n", false},
                          {"fr", false}, {"NL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The language is set directly, so this covers the warning alone and not the parsing of
        // --lang.
        DesktopOptions chosen;
        chosen.language = c.code;
        const std::string warning = chosen.unknownLanguageWarning();
        // An empty warning is the sign for a known language.
        EXPECT_EQ(warning.empty(), c.known) << warning;
        if (!c.known) {
            EXPECT_EQ(warning, std::string("--lang ") + c.code +
                                   " is not a language of the game (en, nl, es): playing in "
                                   "English");
        }
    }
}
