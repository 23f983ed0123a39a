#pragma once

#include <string>

// Files a host writes on request (scene dumps, screenshots): written whole beside the target
// and renamed into place, so a reader never sees half of one. Only regular files are written: a
// path that exists as anything else (a folder, a device, a symlink) is refused, so a request can
// never replace a device node or write through a link.
class OutputFile {
public:
    // "-" writes to standard output.
    static bool write(const std::string& path, const std::string& bytes, std::string& error);
};
