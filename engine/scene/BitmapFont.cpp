/*
 * Turns a text font description into glyph and kerning tables with their page textures, and keeps
 * loaded fonts in one process-wide map by path. On a cache miss the file's bytes go to init(),
 * where the parser fills a plain description line by line and checks it as a whole. Only then are
 * the tables moved into the font, the pages loaded and the glyphs measured against the real
 * texture sizes. Failures travel up as false plus a problem text, which init() logs in one place.
 */
#include "engine/scene/BitmapFont.h"

#include <charconv>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

namespace engine {

namespace {

// The highest Unicode code point; readCodePoint() refuses anything above it.
constexpr std::uint32_t MAX_CODE_POINT = 0x10FFFF;
// Values quoted in a log line are cut here, so garbage cannot flood the log.
constexpr std::size_t MAX_QUOTED_VALUE = 40;

// Packs an ordered pair into one map key, the first character in the upper 32 bits, so (65, 86)
// and (86, 65) differ. The cast has to come before the shift: shifting a 32-bit value by 32 is
// undefined.
std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second) {
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

// Carriage return counts as blank because parse() cuts lines at the newline only, which leaves one
// at the end of each line of a Windows file.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Text files hold no control bytes besides tab and line ends; anything else is a binary or
// damaged file.
bool findControlByte(std::string_view bytes, std::size_t& offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes of UTF-8 text from 0x80 up are negative and would pass for
        // control bytes below 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7f) {
            offset = i;
            return true;
        }
    }
    return false;
}

std::string quoted(std::string_view text) {
    std::string shown(text.substr(0, MAX_QUOTED_VALUE));
    if (text.size() > MAX_QUOTED_VALUE) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

// Both views point into the file's bytes and own nothing, so a field is usable only while those
// bytes live and until the next split().
struct Field {
    std::string_view key;
    std::string_view value;
};

// One line of the file: a tag, then key=value fields whose values are plain words or text in
// double quotes.
class FontLine {
public:
    // Replaces what the previous line left. "char id=65 x=10" gives the tag "char" and the fields
    // id=65 and x=10. A blank line has no tag and would fail here, so callers test isEmpty()
    // first. After false the fields may be partly filled.
    bool split(std::string_view line, std::string& problem) {
        fields.clear();
        std::size_t at = skipBlanks(line, 0);
        const std::size_t tagBegin = at;
        while (at < line.size() && isLetter(line[at])) {
            ++at;
        }
        tagText = line.substr(tagBegin, at - tagBegin);
        // The tag has to end at a blank or at the line's end: "char2 id=1" and "char=1" are both
        // unreadable.
        if (tagText.empty() || (at < line.size() && !isBlank(line[at]))) {
            problem = "unreadable line";
            return false;
        }
        while ((at = skipBlanks(line, at)) < line.size()) {
            if (!splitField(line, at, problem)) {
                return false;
            }
        }
        return true;
    }

    bool isEmpty(std::string_view line) const { return skipBlanks(line, 0) == line.size(); }
    std::string_view tag() const { return tagText; }

    // When a key is repeated on a line, the first one wins.
    const Field* find(std::string_view key) const {
        for (const Field& field : fields) {
            if (field.key == key) {
                return &field;
            }
        }
        return nullptr;
    }

    // A whole int; a missing key is a problem only when required (out keeps its value then).
    bool readInt(std::string_view key, bool required, int& out, std::string& problem) const {
        const Field* field = find(key);
        if (field == nullptr) {
            if (required) {
                problem = std::string(tagText) + " line without " + std::string(key);
            }
            return !required;
        }
        const char* begin = field->value.data();
        const char* end = begin + field->value.size();
        int value = 0;
        // from_chars takes a minus sign but no plus sign or leading blanks. It also stops quietly
        // at the first character that does not fit: "12px" gives 12 with stop at the p, so stop is
        // compared with end below. out is written only after every test has passed.
        auto [stop, error] = std::from_chars(begin, end, value);
        if (error == std::errc::result_out_of_range) {
            problem = std::string(key) + "=" + quoted(field->value) + " is out of range";
            return false;
        }
        if (field->value.empty() || error != std::errc() || stop != end) {
            problem = std::string(key) + "=" + quoted(field->value) + " is not a whole number";
            return false;
        }
        out = value;
        return true;
    }

private:
    static std::size_t skipBlanks(std::string_view line, std::size_t at) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        return at;
    }

    // On entry `at` is on the first character of a key; on success it is just past the value,
    // where split() goes on skipping blanks.
    bool splitField(std::string_view line, std::size_t& at, std::string& problem) {
        const std::size_t keyBegin = at;
        while (at < line.size() && !isBlank(line[at]) && line[at] != '=' && line[at] != '"') {
            ++at;
        }
        // Catches an empty key (the field starts with = or a quote), a line that ends within the
        // key, and a blank or quote before the equals sign.
        if (at == keyBegin || at >= line.size() || line[at] != '=') {
            problem = "expected key=value at " + quoted(line.substr(keyBegin));
            return false;
        }
        Field field;
        field.key = line.substr(keyBegin, at - keyBegin);
        ++at;
        // A quoted value may hold blanks and equals signs: face="My Font" gives the value My Font.
        // There is no escape, so the next quote always closes it.
        if (at < line.size() && line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos) {
                problem = "unterminated quoted value of " + std::string(field.key);
                return false;
            }
            field.value = line.substr(at + 1, close - at - 1);
            at = close + 1;
            if (at < line.size() && !isBlank(line[at])) {
                problem = "text after the quoted value of " + std::string(field.key);
                return false;
            }
        } else {
            // The value may come out empty, as in "x=" before a blank. That passes here, and
            // readInt() refuses it if the key is read as a number.
            const std::size_t valueBegin = at;
            while (at < line.size() && !isBlank(line[at])) {
                ++at;
            }
            field.value = line.substr(valueBegin, at - valueBegin);
        }
        fields.push_back(field);
        return true;
    }

    std::string_view tagText;
    std::vector<Field> fields;
};

// What a font file says, before its pages are loaded.
struct FontDescription {
    bool hasCommon = false;
    int lineHeight = 0;
    int base = 0;
    int pageCount = 0;
    // -1 means that no such line was seen, which differs from a declared count of 0: readCount()
    // uses it to spot a second line and checkCounts() to skip the comparison.
    int declaredChars = -1;
    int declaredKernings = -1;
    // Counts lines rather than map entries, since a repeated pair overwrites its entry in kernings
    // and would make the map smaller than the declared count.
    int kerningLines = 0;
    // Keyed by the id as written, because a page line may come before the common line that tells
    // how many pages there are. checkPages() tests the ids at the end.
    std::unordered_map<int, std::string> pageFiles;
    std::unordered_map<std::uint32_t, BitmapGlyph> glyphs;
    std::unordered_map<std::uint64_t, int> kernings;
};

// Writes straight into the target as it reads, so after a failed parse the target is half filled
// and has to be thrown away. The target must outlive the parser.
class FontFileParser {
public:
    explicit FontFileParser(FontDescription& target) : font(target) {}

    bool parse(std::string_view bytes, std::string& problem) {
        // Editors on Windows start UTF-8 text with a byte-order mark.
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) {
            bytes.remove_prefix(byteOrderMark.size());
        }
        std::size_t controlAt = 0;
        // Scanning everything before the first line is parsed lets a binary file be reported as
        // such, rather than as an unreadable line.
        if (findControlByte(bytes, controlAt)) {
            problem = format("control byte at offset %zu: not a text font file", controlAt);
            return false;
        }
        std::size_t lineNumber = 0;
        std::size_t begin = 0;
        while (begin < bytes.size()) {
            std::size_t end = bytes.find('\n', begin);
            if (end == std::string_view::npos) {
                // The last line may lack a newline. begin then becomes size + 1, which ends the
                // loop as well.
                end = bytes.size();
            }
            // Blank lines are counted too, so the number in the message matches what a text editor
            // shows.
            ++lineNumber;
            if (!parseLine(bytes.substr(begin, end - begin), problem)) {
                problem = format("line %zu: %s", lineNumber, problem.c_str());
                return false;
            }
            begin = end + 1;
        }
        return checkStructure(problem);
    }

private:
    // Each line is split before its tag is looked at, so a malformed line stops the parse even
    // when its tag is one that would be ignored.
    bool parseLine(std::string_view text, std::string& problem) {
        if (line.isEmpty(text)) {
            return true;
        }
        if (!line.split(text, problem)) {
            return false;
        }
        const std::string_view tag = line.tag();
        if (tag == "common") {
            return readCommon(problem);
        }
        if (tag == "page") {
            return readPage(problem);
        }
        if (tag == "chars") {
            return readCount(BitmapFont::MAX_CHARS, font.declaredChars, problem);
        }
        if (tag == "char") {
            return readChar(problem);
        }
        if (tag == "kernings") {
            return readCount(BitmapFont::MAX_KERNINGS, font.declaredKernings, problem);
        }
        if (tag == "kerning") {
            return readKerning(problem);
        }
        return true; // info, and lines of later format versions
    }

    bool readCommon(std::string& problem) {
        if (font.hasCommon) {
            problem = "a second common line";
            return false;
        }
        font.hasCommon = true;
        // The scale values are optional and must be whole numbers when given, but they are not
        // kept: glyphs are checked against the loaded textures' own sizes.
        int scale = 0;
        return line.readInt("lineHeight", true, font.lineHeight, problem) &&
               line.readInt("base", true, font.base, problem) &&
               line.readInt("pages", true, font.pageCount, problem) &&
               line.readInt("scaleW", false, scale, problem) &&
               line.readInt("scaleH", false, scale, problem);
    }

    bool readPage(std::string& problem) {
        int id = 0;
        if (!line.readInt("id", true, id, problem)) {
            return false;
        }
        const Field* file = line.find("file");
        if (file == nullptr) {
            problem = "page line without file";
            return false;
        }
        // emplace() leaves an existing entry alone and reports false, which is how a repeated id
        // is noticed.
        if (!font.pageFiles.emplace(id, std::string(file->value)).second) {
            problem = format("page id %d given twice", id);
            return false;
        }
        return true;
    }

    // Shared by the chars and kernings lines. count must come in as -1 for the first line of its
    // kind; a value of 0 or more means one was already read.
    bool readCount(int limit, int& count, std::string& problem) {
        if (count >= 0) {
            problem = "a second " + std::string(line.tag()) + " line";
            return false;
        }
        if (!line.readInt("count", true, count, problem)) {
            return false;
        }
        if (count < 0 || count > limit) {
            problem = format("count=%d out of range", count);
            return false;
        }
        return true;
    }

    bool readCodePoint(std::string_view key, std::uint32_t& out, std::string& problem) const {
        int value = 0;
        if (!line.readInt(key, true, value, problem)) {
            return false;
        }
        if (value < 0 || static_cast<std::uint32_t>(value) > MAX_CODE_POINT) {
            // A string_view need not end in a null byte, so the key is printed with its length.
            problem = format("%.*s=%d is not a character", static_cast<int>(key.size()), key.data(),
                             value);
            return false;
        }
        out = static_cast<std::uint32_t>(value);
        return true;
    }

    bool readChar(std::string& problem) {
        // Checked before anything is stored, so the table stays within the limit even in a file
        // that declares no count.
        if (font.glyphs.size() >= static_cast<std::size_t>(BitmapFont::MAX_CHARS)) {
            problem = format("more than %d characters", BitmapFont::MAX_CHARS);
            return false;
        }
        std::uint32_t id = 0;
        BitmapGlyph glyph;
        // Without a page field, glyph.page keeps the value BitmapGlyph starts with. The offsets
        // and the advance may be negative, unlike the position and size tested below.
        if (!readCodePoint("id", id, problem) || !line.readInt("x", true, glyph.x, problem) ||
            !line.readInt("y", true, glyph.y, problem) ||
            !line.readInt("width", true, glyph.width, problem) ||
            !line.readInt("height", true, glyph.height, problem) ||
            !line.readInt("xoffset", true, glyph.xoffset, problem) ||
            !line.readInt("yoffset", true, glyph.yoffset, problem) ||
            !line.readInt("xadvance", true, glyph.xadvance, problem) ||
            !line.readInt("page", false, glyph.page, problem)) {
            return false;
        }
        // With these four known not to be negative, checkGlyphsInsidePages() needs to test only
        // the right and bottom edges. A size of zero is allowed.
        if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0) {
            problem = format("character %u has a negative position or size", id);
            return false;
        }
        if (!font.glyphs.emplace(id, glyph).second) {
            problem = format("character %u given twice", id);
            return false;
        }
        return true;
    }

    bool readKerning(std::string& problem) {
        // The limit is on lines, so repeating one pair over and over is stopped too.
        if (font.kerningLines >= BitmapFont::MAX_KERNINGS) {
            problem = format("more than %d kerning pairs", BitmapFont::MAX_KERNINGS);
            return false;
        }
        std::uint32_t first = 0, second = 0;
        int amount = 0;
        if (!readCodePoint("first", first, problem) || !readCodePoint("second", second, problem) ||
            !line.readInt("amount", true, amount, problem)) {
            return false;
        }
        ++font.kerningLines;
        // A pair given again replaces the earlier amount. Neither character has to be in the glyph
        // table.
        font.kernings[kerningKey(first, second)] = amount;
        return true;
    }

    // Runs after the last line because the file's lines may come in any order. The page count is
    // bounded first, since checkPages() loops up to it.
    bool checkStructure(std::string& problem) const {
        if (!font.hasCommon) {
            problem = "no common line";
            return false;
        }
        if (font.lineHeight <= 0) {
            problem = format("lineHeight=%d is not positive", font.lineHeight);
            return false;
        }
        if (font.pageCount < 1 || font.pageCount > BitmapFont::MAX_PAGES) {
            problem = format("pages=%d out of range", font.pageCount);
            return false;
        }
        return checkPages(problem) && checkCounts(problem) && checkGlyphPages(problem);
    }

    // Together the two loops prove that the ids are exactly 0 to pageCount - 1. With pages=2, ids
    // 0 and 2 fail in the first loop, and id 0 alone fails in the second. init() relies on this
    // when it uses ids as vector indexes.
    bool checkPages(std::string& problem) const {
        for (const auto& [id, file] : font.pageFiles) {
            if (id < 0 || id >= font.pageCount) {
                problem = format("page id %d out of range (pages=%d)", id, font.pageCount);
                return false;
            }
        }
        for (int id = 0; id < font.pageCount; ++id) {
            if (font.pageFiles.count(id) == 0) {
                problem = format("no page line for page %d", id);
                return false;
            }
        }
        return true;
    }

    // Catches files cut off at a line end, where each remaining line still reads well. Comparing
    // with the glyph map's size is exact because readChar() refuses repeated ids.
    bool checkCounts(std::string& problem) const {
        if (font.declaredChars >= 0 &&
            static_cast<std::size_t>(font.declaredChars) != font.glyphs.size()) {
            problem = format("chars count=%d but %zu characters follow (truncated?)",
                             font.declaredChars, font.glyphs.size());
            return false;
        }
        if (font.declaredKernings >= 0 && font.declaredKernings != font.kerningLines) {
            problem = format("kernings count=%d but %d pairs follow (truncated?)",
                             font.declaredKernings, font.kerningLines);
            return false;
        }
        return true;
    }

    // Afterwards glyph.page can index the font's pages directly, as checkGlyphsInsidePages() does.
    bool checkGlyphPages(std::string& problem) const {
        for (const auto& [id, glyph] : font.glyphs) {
            if (glyph.page < 0 || glyph.page >= font.pageCount) {
                problem =
                    format("character %u is on page %d, which does not exist", id, glyph.page);
                return false;
            }
        }
        return true;
    }

    FontDescription& font;
    FontLine line;
};

// Drops its references when the process ends, so leak checkers see every font freed.
struct FontCache {
    std::unordered_map<std::string, BitmapFont*> byPath;
    ~FontCache() {
        for (auto& [path, font] : byPath) {
            font->release();
        }
    }
};

std::unordered_map<std::string, BitmapFont*>& fontsByPath() {
    // Built on the first call, so the order in which other global objects are set up does not
    // matter.
    static FontCache cache;
    return cache.byPath;
}

} // namespace

// The returned font is held by the cache's reference, so a caller that keeps it beyond
// removeAllFonts() needs a reference of its own. Failures are not remembered: the next call for
// that name tries again.
BitmapFont* BitmapFont::getOrLoad(const std::string& fntName) {
    const Assets& assets = Assets::getInstance();
    if (!Assets::isPlainName(fntName)) {
        logWarning("BitmapFont: font file name \"%s\" refused", fntName.c_str());
        return nullptr;
    }
    // Keyed by full path, so "hd" and "sd" fonts of one name stay apart.
    const std::string path = assets.fullPathForName(fntName);
    if (path.empty()) {
        logWarning("BitmapFont: font file \"%s\" not found", fntName.c_str());
        return nullptr;
    }
    auto& fonts = fontsByPath();
    if (auto found = fonts.find(path); found != fonts.end()) {
        return found->second;
    }
    std::string bytes;
    if (!assets.readFile(fntName, bytes)) {
        return nullptr; // the line naming the file is already written
    }
    BitmapFont* font = new (std::nothrow) BitmapFont();
    if (font == nullptr) {
        return nullptr;
    }
    if (!font->init(fntName, bytes)) {
        // The font is in no map yet and nobody else has seen it, so it is deleted directly; its
        // destructor gives back the pages loaded so far.
        delete font;
        return nullptr;
    }
    fonts[path] = font; // the cache owns the first reference
    return font;
}

void BitmapFont::removeAllFonts() {
    std::unordered_map<std::string, BitmapFont*> old;
    // The shared map is emptied before the first release, so anything a release sets off that
    // comes back to the cache finds an empty map and not the one being walked.
    old.swap(fontsByPath());
    for (auto& [path, font] : old) {
        font->release();
    }
}

std::size_t BitmapFont::cachedFontCount() {
    return fontsByPath().size();
}

// Goes round the path cache: getOrLoad() will not find this font, and removeAllFonts() does not
// touch it.
BitmapFont* BitmapFont::createFromData(const std::string& fntName, const std::string& bytes) {
    return createAutoreleased<BitmapFont>(fntName, bytes);
}

// Gives back the references taken in loadPages(). After a load that failed midway, pages holds
// just the textures already retained.
BitmapFont::~BitmapFont() {
    for (Texture*& page : pages) {
        safeRelease(page);
    }
}

// On false the font may already hold tables and some pages, so it is to be discarded, not
// initialised again.
bool BitmapFont::init(const std::string& fntName, const std::string& bytes) {
    name = fntName;
    std::string problem;
    if (bytes.empty()) {
        problem = "the file is empty";
    } else if (bytes.size() > MAX_FILE_BYTES) {
        problem = format("the file is larger than %zu bytes", MAX_FILE_BYTES);
    } else {
        FontDescription description;
        if (FontFileParser(description).parse(bytes, problem)) {
            lineHeight = description.lineHeight;
            base = description.base;
            glyphs = std::move(description.glyphs);
            kernings = std::move(description.kernings);
            std::vector<std::string> pageFiles(static_cast<std::size_t>(description.pageCount));
            for (auto& [id, file] : description.pageFiles) {
                // Moves the names from file order into id order, so that index n of pages becomes
                // the texture for page n.
                pageFiles[static_cast<std::size_t>(id)] = std::move(file);
            }
            // The order matters: glyphs can be measured only once the textures, and with them
            // their sizes, are there.
            if (loadPages(pageFiles, problem) && checkGlyphsInsidePages(problem)) {
                return true;
            }
        }
    }
    // loadPages() clears the problem when addImage() gives no texture; in that case no line is
    // written here.
    if (!problem.empty()) {
        logWarning("BitmapFont: \"%s\": %s", name.c_str(), problem.c_str());
    }
    return false;
}

bool BitmapFont::loadPages(const std::vector<std::string>& pageFiles, std::string& problem) {
    for (const std::string& file : pageFiles) {
        if (!Assets::isPlainName(file)) {
            problem = "page file name " + quoted(file) + " refused";
            return false;
        }
        if (Assets::getInstance().fullPathForName(file).empty()) {
            problem = "page file " + quoted(file) + " not found";
            return false;
        }
        Texture* texture = TextureCache::getInstance().addImage(file);
        if (texture == nullptr) {
            problem.clear();
            return false;
        }
        // The font's own reference keeps the page alive even if the texture cache lets go of it.
        // It is taken before the texture enters pages, so the destructor releases only what was
        // retained.
        texture->retain();
        pages.push_back(texture);
    }
    return true;
}

bool BitmapFont::checkGlyphsInsidePages(std::string& problem) const {
    for (const auto& [id, glyph] : glyphs) {
        const Texture* page = pages[static_cast<std::size_t>(glyph.page)];
        // The sum is made in long long because a file may give x=2147483647 with width=1, which
        // overflows int. Touching the edge is allowed: on a page 256 wide, x=250 with width=6 ends
        // at 256 and passes, while x=251 ends at 257 and fails.
        const long long right = static_cast<long long>(glyph.x) + glyph.width;
        const long long bottom = static_cast<long long>(glyph.y) + glyph.height;
        if (right > page->getPixelsWide() || bottom > page->getPixelsHigh()) {
            problem = format(
                "character %u (x=%d y=%d width=%d height=%d) lies outside page %d of %dx%d pixels",
                id, glyph.x, glyph.y, glyph.width, glyph.height, glyph.page, page->getPixelsWide(),
                page->getPixelsHigh());
            return false;
        }
    }
    return true;
}

// Null when the font lacks the character. The pointer leads into the font's own table, so it must
// not be used after the font is gone.
const BitmapGlyph* BitmapFont::findGlyph(std::uint32_t id) const {
    auto found = glyphs.find(id);
    return found != glyphs.end() ? &found->second : nullptr;
}

int BitmapFont::getKerning(std::uint32_t first, std::uint32_t second) const {
    // Spares fonts without kerning a hash lookup for each pair of characters.
    if (kernings.empty()) {
        return 0;
    }
    auto found = kernings.find(kerningKey(first, second));
    // A pair that is not listed gives 0, the same as one listed with amount 0. Order counts: an
    // entry for (65, 86) does not answer for (86, 65).
    return found != kernings.end() ? found->second : 0;
}

Texture* BitmapFont::getPageTexture(int page) const {
    // The negative test has to come first, as the cast would turn -1 into a huge index. The
    // texture is handed out without a new reference.
    if (page < 0 || static_cast<std::size_t>(page) >= pages.size()) {
        return nullptr;
    }
    return pages[static_cast<std::size_t>(page)];
}

bool BitmapFont::reportMissingCharacter(std::uint32_t id) {
    // insert() reports true only when the id is new to the set, so a caller that logs on true
    // writes one line per character and font.
    return reportedMissing.insert(id).second;
}

} // namespace engine
