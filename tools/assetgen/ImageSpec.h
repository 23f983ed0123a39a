#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

class FontFace;

// One image of the game: its file name, its size in design units and how to draw it.
struct ImageSpec {
    std::string name;
    double width = 0;
    double height = 0;
    bool opaque = false;
    std::function<void(cairo_t*, const FontFace&)> draw;
    // Above 0: the pressed or inactive look, the drawing darkened by this much.
    double darken = 0;
};

using ImageList = std::vector<ImageSpec>;

// Adds the pressed look of `normal` under `name`: the same drawing, darker.
inline void addWithDarkTwin(ImageList& list, ImageSpec normal, const std::string& darkName,
                            double amount = 0.45) {
    ImageSpec dark = normal;
    dark.name = darkName;
    dark.darken = amount;
    list.push_back(std::move(normal));
    list.push_back(std::move(dark));
}
