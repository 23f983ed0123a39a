/*
 * Runs word lists through one fixed option table and checks the parse result, the stored values
 * and the exact error text. table() ties the options to the fields of a Values, and parse() builds
 * a new table for its call and feeds it the words. The Values and the error string belong to the
 * test, so they can be read after that table is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace {

struct Values {
    std::string text;
    int count = 0;
    double number = 0;
    int width = 0, height = 0;
    bool flag = false;
    bool pairGiven = false;
    std::string from, to;
};

// The values are stored during the later parse, not here, so v must outlive the returned
// CommandLine. The limits 1 to 100 and 0 to 1 come back in the expected error texts below and must
// change together with them.
CommandLine table(Values& v) {
    CommandLine line("prog");
    line.addText("--text", "T", "a text", v.text);
    line.addInteger("--count", "N", "a count", v.count, 1, 100);
    line.addNumber("--number", "P", "a number", v.number, 0, 1);
    line.addSize("--size", "a size", v.width, v.height);
    line.addFlag("--flag", "a flag", v.flag);
    line.addTextPair("--pair", "OLD NEW", "two words", v.pairGiven, v.from, v.to);
    return line;
}

CommandLine::Result parse(std::vector<const char*> words, Values& v, std::string& error) {
    // The parser skips the first word as the program name, so the callers list just the options.
    // The vector is passed by value, which leaves the caller's case list unchanged.
    words.insert(words.begin(), "prog");
    return table(v).parse(static_cast<int>(words.size()), words.data(), error);
}

TEST(CommandLineTest, GoodValuesAreStored) {
    Values v;
    std::string error;
    // The words sit at the edges of what is accepted: a lone dash, a capital X in the size, an
    // empty word in the pair and letters outside ASCII.
    ASSERT_EQ(parse({"--text", "-", "--count", "42", "--number", "0.25", "--size", "640X960",
                     "--flag", "--pair", "", "Zoë Ñ"},
                    v, error),
              CommandLine::Result::Run)
        << error;
    EXPECT_EQ(v.text, "-") << "a lone dash is a value (standard input or output)";
    EXPECT_EQ(v.count, 42);
    EXPECT_DOUBLE_EQ(v.number, 0.25);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 960);
    EXPECT_TRUE(v.flag);
    EXPECT_TRUE(v.pairGiven);
    EXPECT_EQ(v.from, "");
    EXPECT_EQ(v.to, "Zoë Ñ");
}

TEST(CommandLineTest, BadValuesAreRefusedWithTheOptionNamed) {
    struct Case {
        std::vector<const char*> words;
        const char* error;
    };
    // A word that begins with two dashes is not taken as a value, so --text before --count lacks
    // one, while -5 is taken and then fails the range. The hexadecimal 0x1p-2 would be 0.25,
    // inside the range, but is refused for its form. 1e400 is too large for a double.
    const Case cases[] = {
        {{"--text"}, "--text needs a value"},
        {{"--pair", "Anna"}, "--pair needs OLD NEW"},
        {{"--pair", "Anna", "--flag"}, "--pair needs OLD NEW"},
        {{"--text", "--count", "5"}, "--text needs a value"},
        {{"--count"}, "--count needs a value"},
        {{"--count", "0x10"}, "--count takes a whole number from 1 to 100, not '0x10'"},
        {{"--count", " 5"}, "--count takes a whole number from 1 to 100, not ' 5'"},
        {{"--count", "5 "}, "--count takes a whole number from 1 to 100, not '5 '"},
        {{"--count", "-5"}, "--count takes a whole number from 1 to 100, not '-5'"},
        {{"--count", "1.0"}, "--count takes a whole number from 1 to 100, not '1.0'"},
        {{"--count", "101"}, "--count takes a whole number from 1 to 100, not '101'"},
        {{"--count", "99999999999999999999"},
         "--count takes a whole number from 1 to 100, not '99999999999999999999'"},
        {{"--number", "nan"}, "--number takes a number from 0 to 1, not 'nan'"},
        {{"--number", "inf"}, "--number takes a number from 0 to 1, not 'inf'"},
        {{"--number", "-inf"}, "--number takes a number from 0 to 1, not '-inf'"},
        {{"--number", "0x1p-2"}, "--number takes a number from 0 to 1, not '0x1p-2'"},
        {{"--number", " 0.5"}, "--number takes a number from 0 to 1, not ' 0.5'"},
        {{"--number", "1e400"}, "--number takes a number from 0 to 1, not '1e400'"},
        {{"--number", "2"}, "--number takes a number from 0 to 1, not '2'"},
        {{"--size", "640by960"}, "--size takes a size as WxH (e.g. 640x960), not '640by960'"},
        {{"--size", "0x480"}, "--size takes a size as WxH (e.g. 640x960), not '0x480'"},
        {{"--size", "99999x10"}, "--size takes a size as WxH (e.g. 640x960), not '99999x10'"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"stray"}, "unknown option stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Fresh values and a fresh error string keep one case's message from satisfying the next.
        Values v;
        std::string error;
        EXPECT_EQ(parse(c.words, v, error), CommandLine::Result::Error);
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLineTest, HelpAndUsage) {
    Values v;
    std::string error;
    EXPECT_EQ(parse({"--count", "3", "-h"}, v, error), CommandLine::Result::Help);
    const std::string usage = table(v).usage();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(usage.rfind("usage: prog [options]\n", 0), 0u);
    EXPECT_NE(usage.find("--count N"), std::string::npos);
    EXPECT_NE(usage.find("a flag"), std::string::npos);
}

} // namespace
