/*
 * Describes the command line in one table, which serves both the help text and the parsing that
 * fills a DesktopOptions. Parsing comes before the two later checks: sizeFitsLargestDisplay relies
 * on the sizeGiven it sets, and unknownLanguageWarning on the language it read. Both checks only
 * report and leave the options as they are.
 */
#include "desktop/DesktopOptions.h"

#include "game/RekenApp.h"
#include "host/CommandLine.h"

#ifndef REKEN_VERSION
#error "REKEN_VERSION is set by CMake"
#endif

namespace {

// Shared by the option table and sizeFitsLargestDisplay, so both word the limits alike.
const std::string SIZES_ACCEPTED =
    "a window size WxH from " + std::to_string(DesktopOptions::MIN_WIDTH) + "x" +
    std::to_string(DesktopOptions::MIN_HEIGHT) + " up to the largest display's size (e.g. 480x720)";

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Binds each option to a field of o, which is how parsed values get there; o must outlive the
// returned table.
CommandLine table(DesktopOptions& o) {
    CommandLine line("rekeneiland");
    line.addSize("--size",
                 "window size in pixels, from 160x240 up to the display's size (default 480x720)",
                 o.windowWidth, o.windowHeight, DesktopOptions::MIN_WIDTH,
                 DesktopOptions::MIN_HEIGHT, SIZES_ACCEPTED);
    line.addText("--lang", "CODE", "device language, e.g. nl, es, en (default: from the locale)",
                 o.language);
    line.addText("--data-dir", "DIR",
                 "where the progress is kept (default: $XDG_DATA_HOME/rekeneiland)", o.dataDir);
    line.addText("--assets", "DIR", "the folder holding hd/ and sd/ (default: found by itself)",
                 o.assetsDir);
    line.addText("--script", "FILE",
                 "run script commands in the window (- for standard input), then quit with the "
                 "script's status",
                 o.script);
    line.addText("--log", "FILE", "write every log line to FILE (- for standard error)", o.logFile);
    line.addFlagWithOptionalText("--report", "FILE",
                                 "write the practice report to FILE (default: report.html in the "
                                 "data folder), print its path, open it in the browser and quit",
                                 o.report, o.reportFile);
    line.addFlag("--practice", "start with a practice round of the facts the history says are due",
                 o.practice);
    line.addFlag("--version", "print the version and quit", o.version);
    o.children.addTo(line);
    return line;
}

} // namespace

std::string DesktopOptions::usage() {
    // A throwaway object, as the table needs fields to bind to even when nothing is parsed.
    DesktopOptions defaults;
    return table(defaults).usage();
}

CommandLine::Result DesktopOptions::parse(int argc, const char* const* argv, std::string& error) {
    // A size of 0 is refused on the command line, so it marks "not given".
    windowWidth = windowHeight = 0;
    CommandLine::Result result = table(*this).parse(argc, argv, error);
    // The children's options are checked only when the run would go on; the check's result then
    // replaces the parser's.
    if (result == CommandLine::Result::Run) {
        result = children.check(report || !script.empty(), error);
    }
    // The width alone tells, since a size sets both: 800x600 leaves 800 here, no --size leaves 0
    // and gets 480x720 below.
    sizeGiven = windowWidth != 0;
    if (!sizeGiven) {
        windowWidth = DEFAULT_WIDTH;
        windowHeight = DEFAULT_HEIGHT;
    }
    return result;
}

std::string DesktopOptions::versionLine() {
    return std::string("rekeneiland ") + REKEN_VERSION;
}

bool DesktopOptions::sizeFitsLargestDisplay(int displayWidth, int displayHeight,
                                            std::string& error) const {
    // A default size or an unknown display (0 or less) passes. On 1920x1080, a given 2000x900 is
    // refused for its width alone.
    if (!sizeGiven || displayWidth <= 0 || displayHeight <= 0 ||
        (windowWidth <= displayWidth && windowHeight <= displayHeight)) {
        return true;
    }
    error = "--size takes " + SIZES_ACCEPTED + ", here at most " +
            sizeText(displayWidth, displayHeight) + "; not '" +
            sizeText(windowWidth, windowHeight) + "'";
    return false;
}

std::string DesktopOptions::unknownLanguageWarning() const {
    if (language.empty() || RekenApp::speaks(language)) {
        return "";
    }
    std::string known;
    for (const std::string& code : RekenApp::languages()) {
        // The separator goes before every code but the first, so nl and es would read "nl, es".
        known += (known.empty() ? "" : ", ") + code;
    }
    return "--lang " + language + " is not a language of the game (" + known +
           "): playing in English";
}
