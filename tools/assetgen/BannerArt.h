#pragma once

#include "ImageSpec.h"

#include <string>

// The pictures that carry words: the game's title and the result banner, in Dutch, Spanish and
// English.
class BannerArt {
public:
    static void addTo(ImageList& list);

private:
    static void title(cairo_t* cr, const FontFace& font, const std::string& text);
    static void resultBanner(cairo_t* cr, const FontFace& font, const std::string& text);
    // Each letter in its own bright colour, tilted a little, with a white and a navy edge.
    static void playfulLetters(cairo_t* cr, const FontFace& font, const std::string& text,
                               double cx, double cy, double maxWidth, double maxHeight,
                               double maxSize);
};
