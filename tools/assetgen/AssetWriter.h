#pragma once

#include "ImageSpec.h"

#include <filesystem>
#include <set>
#include <string>

class FontFace;
class BitmapFontMaker;

// Writes the files of one asset folder ("hd" or "sd") and remembers their names, so that stale
// files can be removed and the list of names can be checked.
class AssetWriter {
public:
    AssetWriter(std::filesystem::path folder, double pixelsPerUnit);

    bool prepare();
    bool writeImage(const ImageSpec& spec, const FontFace& font);
    bool writeFont(const BitmapFontMaker& font, const std::string& fntName);
    bool writeBytes(const std::string& name, const std::string& bytes);
    // Deletes files in the folder that this run did not write.
    void removeStaleFiles();

    const std::set<std::string>& written() const { return written_; }
    const std::filesystem::path& folder() const { return folder_; }
    double pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    std::filesystem::path folder_;
    double pixelsPerUnit_;
    std::set<std::string> written_;
};
