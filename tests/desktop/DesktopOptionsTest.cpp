#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "desktop/DesktopOptions.h"

namespace {

bool parse(std::initializer_list<const char*> arguments, DesktopOptions& options,
           std::string& error) {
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
            EXPECT_TRUE(options.sizeGiven);
        } else {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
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

    EXPECT_FALSE(parse({"--lang"}, options, error));
    EXPECT_EQ(error, "--lang needs a value");
    EXPECT_FALSE(parse({"--lang", "--data-dir", "/d"}, options, error));
    EXPECT_EQ(error, "--lang needs a value");
    EXPECT_FALSE(parse({"--fullscreen"}, options, error));
    EXPECT_EQ(error, "unknown option --fullscreen");
    const char* help[] = {"rekeneiland", "--help"};
    EXPECT_EQ(options.parse(2, help, error), CommandLine::Result::Help);
    EXPECT_NE(DesktopOptions::usage().find("--log FILE"), std::string::npos);
}

} // namespace

TEST(DesktopOptionsTest, ReportWithOrWithoutAFile) {
    struct Case {
        std::initializer_list<const char*> words;
        bool report;
        const char* file;
        const char* dataDir;
    };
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
