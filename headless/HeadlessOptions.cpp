/*
 * Turns the command line into a filled HeadlessOptions and decides whether the run has anything to
 * do. One table ties each option to the field it sets, and both the parser and the usage text are
 * built from that table, so an option added there appears in both. Parsing writes the fields
 * first, then the combinations are checked, and only a command line that passes gets its language
 * filled in.
 */
#include "headless/HeadlessOptions.h"

#include "host/CommandLine.h"
#include "host/HostEnvironment.h"

namespace {

// The table writes into o while it parses, so o must outlive the returned line.
CommandLine table(HeadlessOptions& o) {
    CommandLine line("headless");
    line.addText("--data-dir", "DIR",
                 "where the progress is kept (default: a new temporary folder)", o.dataDir);
    line.addText("--lang", "CODE", "device language, e.g. nl, es, en (default: from the locale)",
                 o.language);
    line.addSize("--frame", "frame size in pixels (default 640x960)", o.frameWidth, o.frameHeight);
    line.addText("--log", "FILE", "write every log line to FILE (- for standard error)", o.logFile);
    line.addText("--assets", "DIR", "the folder holding hd/ and sd/ (default: found by itself)",
                 o.assetsDir);
    line.addText("--script", "FILE", "run script commands from FILE (- for standard input)",
                 o.script);
    line.addInteger("--autoplay", "N", "play N levels as a child would", o.autoplayLevels, 1,
                    100000);
    line.addNumber("--answer-delay", "S", "seconds the autoplayer takes an answer (default 0.5)",
                   o.answerDelay, 0, 3600);
    line.addNumber("--mistakes", "P", "chance of a wrong answer, 0 to 1 (default 0)", o.mistakes, 0,
                   1);
    line.addText("--screenshots", "DIR", "play two levels and picture each screen in DIR",
                 o.screenshotsDir);
    line.addInteger("--monkey", "TAPS",
                    "tap, drag and background at random TAPS times, then check the progress file",
                    o.monkeyActions, 1, 1000000000);
    line.addInteger("--seed", "N", "the monkey's random seed (default 1)", o.seed, 0, 2147483647);
    line.addText("--report", "FILE", "at the end, write the practice report (a web page) to FILE",
                 o.reportFile);
    line.addText("--export-history", "FILE",
                 "at the end, write the practice history as CSV to FILE (- for standard output)",
                 o.historyCsvFile);
    o.children.addTo(line);
    line.addFlag("--practice",
                 "start with a practice round of the facts the history says are due; the "
                 "round chosen is printed",
                 o.practice);
    return line;
}

} // namespace

std::string HeadlessOptions::usage() {
    HeadlessOptions defaults;
    return table(defaults).usage() +
           "Exit status: 0 done, 1 a command or the autoplay failed, 2 bad usage or script line,\n"
           "3 the progress could not be saved (or read) during the run.\n";
}

CommandLine::Result HeadlessOptions::parse(int argc, const char* const* argv, std::string& error) {
    const CommandLine::Result result = table(*this).parse(argc, argv, error);
    // Help and errors leave before the checks below, so --help needs no other option.
    if (result != CommandLine::Result::Run) {
        return result;
    }
    // Only options that give the game work count. With just --seed 5 every test here is false, and
    // unless a child is changed the run ends with the nothing-to-do error.
    const bool playing = !script.empty() || autoplayLevels > 0 || !screenshotsDir.empty() ||
                         monkeyActions > 0 || !reportFile.empty() || !historyCsvFile.empty() ||
                         practice;
    if (children.check(playing, error) != CommandLine::Result::Run) {
        return CommandLine::Result::Error;
    }
    // Without --data-dir the run would use a temporary folder that is removed at the end, and the
    // change would go with it.
    if (children.changes() > 0 && dataDir.empty()) {
        error = "changing the children needs --data-dir DIR";
        return CommandLine::Result::Error;
    }
    if (!playing && children.changes() == 0) {
        error = "nothing to do: give --script, --autoplay, --screenshots, --monkey, --report, "
                "--export-history, --practice or one of the children's options";
        return CommandLine::Result::Error;
    }
    // A --lang from the command line wins; the locale is asked only without one, and en covers a
    // locale that yields nothing.
    if (language.empty()) {
        language = HostEnvironment::localeLanguage();
    }
    if (language.empty()) {
        language = "en";
    }
    return CommandLine::Result::Run;
}
