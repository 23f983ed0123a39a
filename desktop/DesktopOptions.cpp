#include "desktop/DesktopOptions.h"

#include "host/CommandLine.h"

namespace {

CommandLine table(DesktopOptions& o) {
    CommandLine line("rekeneiland");
    line.addSize("--size", "window size in pixels (default 480x720)", o.windowWidth,
                 o.windowHeight);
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
    o.children.addTo(line);
    return line;
}

} // namespace

std::string DesktopOptions::usage() {
    DesktopOptions defaults;
    return table(defaults).usage();
}

CommandLine::Result DesktopOptions::parse(int argc, const char* const* argv, std::string& error) {
    // A size of 0 is refused on the command line, so it marks "not given".
    windowWidth = windowHeight = 0;
    CommandLine::Result result = table(*this).parse(argc, argv, error);
    if (result == CommandLine::Result::Run) {
        result = children.check(report || !script.empty(), error);
    }
    sizeGiven = windowWidth != 0;
    if (!sizeGiven) {
        windowWidth = DEFAULT_WIDTH;
        windowHeight = DEFAULT_HEIGHT;
    }
    return result;
}
