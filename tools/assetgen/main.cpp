// Generates the stand-in assets: every image, bitmap font and sound the game names, in
// assets/hd (640 x 960 screens) and assets/sd (320 x 480), the desktop and web app icons in
// assets/icons, plus an optional contact sheet.
//
//   reken_assetgen --assets DIR [--names FILE] [--sheet FILE.png]

#include "AssetWriter.h"
#include "AudioFile.h"
#include "BitmapFontMaker.h"
#include "ContactSheet.h"
#include "DesktopIconArt.h"
#include "FontFace.h"
#include "ImageCatalogue.h"
#include "SoundCatalogue.h"
#include "Synth.h"
#include "WebIconArt.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
// The settings of one run, with the values used when an option is not given. An empty names or
// sheet means that the name check or the contact sheet is skipped; the font and lame defaults are
// fixed when the tool is built.
struct Options {
    std::string assets = "assets";
    std::string names;
    std::string sheet;
    std::string font = ASSETGEN_FONT_FILE;
    std::string lame = ASSETGEN_LAME;
};

// One bitmap font: the stem begins the names of its .fnt file and its pages, and the sd font is
// made at half of hdLineHeight.
struct FontSpec {
    const char* stem;
    double hdLineHeight;
};
// The order matters: writeFonts stores the hd fonts in this order, and main hands the first two to
// the contact sheet by index.
constexpr FontSpec fontSpecs[] = {{"ravie70", 70}, {"ravie35", 35}};

// Reads the arguments as pairs of option and value. The check for a value comes before the check
// of the name, so a lone unknown option at the end is reported as missing its value. When an
// option is repeated, the last value wins.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "Missing value after %s\n", arg.c_str());
            return false;
        }
        // Moves i on to the value, so the loop's own step then lands on the next option.
        const std::string value = argv[++i];
        if (arg == "--assets") {
            options.assets = value;
        } else if (arg == "--names") {
            options.names = value;
        } else if (arg == "--sheet") {
            options.sheet = value;
        } else if (arg == "--font") {
            options.font = value;
        } else if (arg == "--lame") {
            options.lame = value;
        } else {
            std::fprintf(stderr, "Unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Called with the same list for both folders; the writer carries the scale that makes the
// difference. Stops at the first image that fails.
bool writeImages(AssetWriter& writer, const ImageList& images, const FontFace& font) {
    for (const ImageSpec& spec : images) {
        if (!writer.writeImage(spec, font))
            return false;
    }
    return true;
}

// The sd page is exactly half the hd page, like every other sd image: the smallest pair of
// power-of-two pages that holds both sets of glyphs.
bool pairedPageSize(BitmapFontMaker& hd, BitmapFontMaker& sd, int& sdWidth, int& sdHeight) {
    // Tries 32 x 16, 32 x 32, 64 x 32, 64 x 64 and so on. The area doubles at each step, so the
    // first size that fits is the smallest of these shapes. The hd page is tried at twice each
    // side, up to 8192 x 8192. When nothing fits, sdWidth and sdHeight are left as they were.
    for (int side = 32; side <= 4096; side *= 2) {
        for (int height : {side / 2, side}) {
            if (sd.fits(side, height) && hd.fits(side * 2, height * 2)) {
                sdWidth = side;
                sdHeight = height;
                return true;
            }
        }
    }
    return false;
}

// Makes each font in both sizes and writes them under the same file name in the two folders. The
// finished hd fonts go to hdFonts because the contact sheet needs them after this method returns;
// the sd ones are dropped at the end of each round.
bool writeFonts(AssetWriter& hdWriter, AssetWriter& sdWriter, const FontFace& font,
                std::vector<std::unique_ptr<BitmapFontMaker>>& hdFonts) {
    for (const FontSpec& spec : fontSpecs) {
        auto hd = std::make_unique<BitmapFontMaker>(font, spec.stem, spec.hdLineHeight, 2);
        BitmapFontMaker sd(font, spec.stem, spec.hdLineHeight / 2, 1);
        int width = 0, height = 0;
        // The conditions run from left to right and stop at the first failure: the glyphs are
        // measured, then the page size is chosen, and only then are the pages rendered at that
        // size.
        if (!hd->measureGlyphs() || !sd.measureGlyphs() ||
            !pairedPageSize(*hd, sd, width, height) || !hd->renderPage(width * 2, height * 2) ||
            !sd.renderPage(width, height)) {
            return false;
        }
        const std::string fntName = std::string(spec.stem) + ".fnt";
        if (!hdWriter.writeFont(*hd, fntName) || !sdWriter.writeFont(sd, fntName))
            return false;
        hdFonts.push_back(std::move(hd));
    }
    return true;
}

// Encodes each sound once and gives the same bytes to every writer, as sounds do not differ
// between hd and sd.
bool writeSounds(std::vector<AssetWriter*> writers, const std::string& lame) {
    for (const SoundCatalogue::Sound& sound : SoundCatalogue::all()) {
        // The length check keeps size() - 4 from wrapping around on a short name. A name without
        // the .wav ending is encoded as MP3.
        const bool isWav =
            sound.name.size() > 4 && sound.name.compare(sound.name.size() - 4, 4, ".wav") == 0;
        const std::string bytes = isWav
                                      ? AudioFile::wavBytes(sound.samples, Synth::sampleRate)
                                      : AudioFile::mp3Bytes(sound.samples, Synth::sampleRate, lame);
        // No bytes means that the encoding failed, and the run stops before an empty file is
        // written.
        if (bytes.empty())
            return false;
        for (AssetWriter* writer : writers) {
            if (!writer->writeBytes(sound.name, bytes))
                return false;
        }
    }
    return true;
}

// Recognises names such as "ravie70_0.png", for every page number below PAGE_COUNT. checkNames
// accepts these without a listing; the .fnt files get no such exception.
bool isFontPage(const std::string& name) {
    for (const FontSpec& spec : fontSpecs) {
        for (int page = 0; page < BitmapFontMaker::PAGE_COUNT; ++page) {
            if (name == std::string(spec.stem) + "_" + std::to_string(page) + ".png")
                return true;
        }
    }
    return false;
}

// Every listed name must have been written, and nothing but font pages may be written besides.
bool checkNames(const std::string& namesFile, const std::set<std::string>& written) {
    std::ifstream in(namesFile);
    if (!in) {
        std::fprintf(stderr, "Cannot read %s\n", namesFile.c_str());
        return false;
    }
    // A set, so blank lines and repeated names in the file do not affect the comparison or the
    // count printed at the end.
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            names.insert(line);
    }
    // A mismatch does not end the check, so one run reports every difference in both directions.
    bool ok = true;
    for (const std::string& name : names) {
        if (!written.count(name)) {
            std::fprintf(stderr, "Not generated: %s\n", name.c_str());
            ok = false;
        }
    }
    for (const std::string& name : written) {
        if (!names.count(name) && !isFontPage(name)) {
            std::fprintf(stderr, "Generated but not in %s: %s\n", namesFile.c_str(), name.c_str());
            ok = false;
        }
    }
    std::printf("%zu names listed, %zu files per folder\n", names.size(), written.size());
    return ok;
}
} // namespace

// Returns 2 for a bad command line, 1 when any later step fails and 0 when everything was written.
// Each step returns at once on failure, so files written by earlier steps stay behind.
int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    FontFace font;
    if (!font.open(options.font))
        return 1;

    const ImageList images = ImageCatalogue::all();
    // The writers' scales, 2.0 and 1.0, match the scales that writeFonts gives its hd and sd
    // fonts.
    AssetWriter hd(std::filesystem::path(options.assets) / "hd", 2.0);
    AssetWriter sd(std::filesystem::path(options.assets) / "sd", 1.0);
    std::vector<std::unique_ptr<BitmapFontMaker>> hdFonts;
    if (!hd.prepare() || !sd.prepare())
        return 1;
    if (!writeImages(hd, images, font) || !writeImages(sd, images, font))
        return 1;
    if (!writeFonts(hd, sd, font, hdFonts))
        return 1;
    if (!writeSounds({&hd, &sd}, options.lame))
        return 1;
    if (!DesktopIconArt::writeAll(std::filesystem::path(options.assets) / "icons", font))
        return 1;
    // Runs only after all images, fonts and sounds have been written: a run that fails earlier
    // returns before anything is removed.
    hd.removeStaleFiles();
    sd.removeStaleFiles();
    if (!WebIconArt::writeAll(std::filesystem::path(options.assets) / "icons" / "web"))
        return 1;
    // Checking the hd names is enough for both folders, because both writers were given the same
    // images, fonts and sounds. The icons do not go through a writer and so are not part of the
    // check.
    if (!options.names.empty() && !checkNames(options.names, hd.written()))
        return 1;
    if (!options.sheet.empty()) {
        // Relies on fontSpecs having at least two entries, and on writeFonts having succeeded for
        // them.
        ContactSheet sheet(hd.folder(), *hdFonts[0], *hdFonts[1], font);
        if (!sheet.write(options.sheet))
            return 1;
    }
    std::printf("Assets written to %s\n", options.assets.c_str());
    return 0;
}
