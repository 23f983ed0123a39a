/*
 * Writes pictures, font pages and plain bytes into one folder and records each name in written_,
 * the set that decides what the clean-up keeps. prepare() has to come first, as the write methods
 * do not create the folder. removeStaleFiles() has to come last, as it deletes regular files whose
 * names are not recorded by then.
 */
#include "AssetWriter.h"

#include "BitmapFontMaker.h"
#include "Canvas.h"

#include <cstdio>
#include <fstream>

AssetWriter::AssetWriter(std::filesystem::path folder, double pixelsPerUnit)
    : folder_(std::move(folder)), pixelsPerUnit_(pixelsPerUnit) {}

bool AssetWriter::prepare() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (error) {
        std::fprintf(stderr, "Cannot make %s: %s\n", folder_.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool AssetWriter::writeImage(const ImageSpec& spec, const FontFace& font) {
    Canvas canvas(spec.width, spec.height, pixelsPerUnit_, spec.opaque);
    spec.draw(canvas.cr(), font);
    if (spec.darken > 0)
        canvas.darken(spec.darken);
    // A cairo context keeps its first error, so one check after all the drawing is enough. A
    // failed drawing returns before its name is recorded.
    if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Drawing %s failed: %s\n", spec.name.c_str(),
                     cairo_status_to_string(cairo_status(canvas.cr())));
        return false;
    }
    written_.insert(spec.name);
    return canvas.writePng((folder_ / spec.name).string());
}

bool AssetWriter::writeFont(const BitmapFontMaker& font, const std::string& fntName) {
    for (int page = 0; page < BitmapFontMaker::PAGE_COUNT; ++page) {
        written_.insert(font.pageFileName(page));
        const std::string pagePath = (folder_ / font.pageFileName(page)).string();
        if (cairo_surface_write_to_png(font.page(page), pagePath.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "Cannot write %s\n", pagePath.c_str());
            return false;
        }
    }
    return writeBytes(fntName, font.fntText());
}

bool AssetWriter::writeBytes(const std::string& name, const std::string& bytes) {
    // Recorded before writing, so a failed write does not make the name stale.
    written_.insert(name);
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "Cannot write %s\n", (folder_ / name).c_str());
        return false;
    }
    return true;
}

void AssetWriter::removeStaleFiles() {
    std::error_code error;
    // If the folder cannot be opened, the error code overload gives an end iterator and nothing is
    // removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // Subfolders are left alone.
        if (entry.is_regular_file() && !written_.count(name)) {
            std::printf("Removing stale %s\n", entry.path().c_str());
            std::filesystem::remove(entry.path(), error);
        }
    }
}
