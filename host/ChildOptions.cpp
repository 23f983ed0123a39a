/*
 * Registers the child options with this object's fields as their targets, then checks how they
 * were combined; check() makes sense only after the command line has been read into those fields.
 */
#include "host/ChildOptions.h"

void ChildOptions::addTo(CommandLine& line) {
    line.addFlagWithOptionalText("--add-child", "NAME",
                                 "add a child (1 to 16 letters, digits, spaces or hyphens)", adding,
                                 add);
    line.addTextPair("--rename-child", "OLD NEW", "give a child another name", renaming, renameFrom,
                     renameTo);
    line.addFlagWithOptionalText("--remove-child", "NAME",
                                 "remove a child (its folder is kept aside under a dated name)",
                                 removing, remove);
    line.addFlag("--children", "print the children's names, one a line", listing);
    line.addFlagWithOptionalText("--child", "NAME", "play as this child", choosing, child);
}

CommandLine::Result ChildOptions::check(bool playing, std::string& error) const {
    // --child is not counted as a change, so it may go with playing but not with a change.
    // --children is counted although it only lists, so --children with --child is an error.
    if (changes() > 1 || (changes() == 1 && (playing || choosing))) {
        error = "--add-child, --rename-child, --remove-child and --children go alone, one a run";
        return CommandLine::Result::Error;
    }
    return CommandLine::Result::Run;
}
