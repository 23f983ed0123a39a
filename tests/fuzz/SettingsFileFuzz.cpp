/*
 * Tests the settings parser in two ways. One target passes raw bytes, which mostly exercises
 * refusal; the other adds a matching checksum so that the lines themselves are reached, and
 * compares the result with a second, simpler reader. Whatever is accepted must also survive being
 * written and read again.
 */
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "engine/services/FileSettingsBackend.h"
#include "tests/fuzz/FuzzTargets.h"

using engine::FileSettingsBackend;

namespace {

// What parse() accepted is what serialize() writes back, and reads again unchanged.
void requireRoundTrip(const std::map<std::string, int>& values) {
    for (const auto& [key, value] : values) {
        // A key with '=' or a newline would be read back as another key or as two lines.
        FUZZ_REQUIRE(!key.empty() && key.find_first_of("=\n") == std::string::npos);
    }
    std::string written = FileSettingsBackend::serialize(values);
    auto reread = FileSettingsBackend::parse(written);
    FUZZ_REQUIRE(reread && *reread == values);
    FUZZ_REQUIRE(FileSettingsBackend::serialize(*reread) == written);
}

// Ends the body with a newline before hashing, so the hash covers that newline and the checksum
// gets a line of its own. The multiplication is unsigned and wraps at 64 bits.
std::string withChecksum(std::string body) {
    if (!body.empty() && body.back() != '\n') {
        body += '\n';
    }
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : body) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    char line[40];
    std::snprintf(line, sizeof line, "#checksum=%016" PRIx64 "\n", hash);
    return body + line;
}

// The line rule written out plainly: a non-empty key without '=', then '=' and a decimal int
// (an optional minus sign and digits, nothing else). Later lines win.
bool readLinePlainly(const std::string& line, std::map<std::string, int>& values) {
    std::size_t separator = line.find('=');
    if (separator == std::string::npos || separator == 0) {
        return false;
    }
    std::size_t at = separator + 1;
    bool negative = at < line.size() && line[at] == '-';
    at += negative ? 1 : 0;
    if (at == line.size()) {
        return false;
    }
    long long magnitude = 0;
    for (; at < line.size(); ++at) {
        if (line[at] < '0' || line[at] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (line[at] - '0');
        // Checked after each digit, so the sum cannot overflow however long the number is. The
        // bound is one above the largest int to let -2147483648 through; the positive 2147483648
        // is refused after the loop.
        if (magnitude > 2147483648ll) {
            return false;
        }
    }
    long long value = negative ? -magnitude : magnitude;
    if (value > 2147483647ll) {
        return false;
    }
    values[line.substr(0, separator)] = static_cast<int>(value);
    return true;
}

} // namespace

int fuzzSettingsFile(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto values = FileSettingsBackend::parse(bytes)) {
        requireRoundTrip(*values);
    }
    return 0;
}

int fuzzSettingsLines(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    std::string file = withChecksum(body);
    auto values = FileSettingsBackend::parse(file);

    std::map<std::string, int> expected;
    bool valid = true;
    // Starts before the file's final newline, so it finds the one that ends the body. An empty
    // body has none: the loop is skipped and an empty map is expected.
    const std::size_t bodyEnd = file.rfind('\n', file.size() - 2);
    for (std::size_t start = 0; valid && bodyEnd != std::string::npos && start <= bodyEnd;) {
        std::size_t end = file.find('\n', start);
        // One bad line, a blank one included, makes the whole file invalid.
        valid = readLinePlainly(file.substr(start, end - start), expected);
        start = end + 1;
    }
    FUZZ_REQUIRE(values.has_value() == valid);
    if (values) {
        FUZZ_REQUIRE(*values == expected);
        requireRoundTrip(*values);
    }
    return 0;
}
