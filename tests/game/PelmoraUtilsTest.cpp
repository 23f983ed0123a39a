/*
 * Pins down how text is formatted, cut and ended, and what constructing the utility object writes
 * to the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/PelmoraUtils.h"

namespace {

TEST(PelmoraUtilsTest, FormatsLikePrintf) {
    EXPECT_EQ(PelmoraUtils::formatString("%d + %d = ?", 7, 5), "7 + 5 = ?");
    EXPECT_EQ(PelmoraUtils::formatString("%d : %d = %d", 12, 4, 3), "12 : 4 = 3");
    EXPECT_EQ(PelmoraUtils::formatString("%s", ""), "");
}

TEST(PelmoraUtilsTest, LongTextIsCutAt5119Bytes) {
    struct Geval {
        std::size_t lengte;
        std::size_t verwacht;
    };
    const Geval gevallen[] = {{5118, 5118}, {5119, 5119}, {5120, 5119}, {6000, 5119}};
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.lengte);
        std::string tekst;
        for (std::size_t i = 0; i < geval.lengte; ++i) {
            // Cycling letters let a shifted piece of text show up, which one repeated letter would
            // hide.
            tekst.push_back(static_cast<char>('a' + i % 26));
        }
        EXPECT_EQ(PelmoraUtils::formatString("%s", tekst.c_str()), tekst.substr(0, geval.verwacht));
    }
    // Padding counts just the same.
    EXPECT_EQ(PelmoraUtils::formatString("%6000d", 7), std::string(5119, ' '));
}

TEST(PelmoraUtilsTest, TextEndsAtTheFirstZeroByte) {
    // %c with 0 puts a zero byte after ab, and the cd behind it is lost.
    EXPECT_EQ(PelmoraUtils::formatString("ab%ccd", 0), "ab");
}

TEST(PelmoraUtilsTest, ConstructorLogsConstruct) {
    std::vector<std::string> regels;
    // The sink fills regels by reference, so the former sink goes back before that vector dies. It
    // stays in place during release, so a line logged there would fail the test too.
    engine::LogSink vorige = engine::setLogSink(
        [&](engine::LogLevel, const std::string& regel) { regels.push_back(regel); });
    PelmoraUtils* utils = new PelmoraUtils();
    utils->release();
    engine::setLogSink(vorige);
    EXPECT_EQ(regels, std::vector<std::string>{"Construct"});
}

} // namespace
