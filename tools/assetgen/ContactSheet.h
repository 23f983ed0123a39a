#pragma once

#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>

class BitmapFontMaker;
class FontFace;

// One PNG for a quick look at the art: six screens put together the way the game lays them
// out, then every hd image with its name.
class ContactSheet {
public:
    ContactSheet(std::filesystem::path hdFolder, const BitmapFontMaker& big,
                 const BitmapFontMaker& small, const FontFace& labelFont);
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    bool write(const std::string& path);

    // Drawing in design units of one screen: origin bottom left, positions place the anchor point.
    void sprite(const std::string& name, double x, double y, double anchorX = 0.5,
                double anchorY = 0.5, double scale = 1.0);
    void text(bool big, const std::string& text, double x, double y, double scale = 1.0,
              double anchorX = 0.5, double anchorY = 0.5);
    void tile(int level, double x, double y, bool unlocked, int stars, int score);

private:
    cairo_surface_t* image(const std::string& name);
    void drawScreens();
    void drawCatalogue(double top);
    void beginScreen(int index);
    void endScreen();

    std::filesystem::path hdFolder_;
    const BitmapFontMaker& big_;
    const BitmapFontMaker& small_;
    const FontFace& labelFont_;
    std::map<std::string, cairo_surface_t*> images_;
    cairo_surface_t* sheet_ = nullptr;
    cairo_t* cr_ = nullptr;
};
