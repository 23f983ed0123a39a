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
    // Each letter in its own bright colour, tilted a little, with a white and a navy edge,
    // centred in a width x height image: `size` or smaller, so that the outer edge keeps
    // `margin` clear of the image's border.
    static void playfulLetters(cairo_t* cr, const FontFace& font, const std::string& text,
                               double width, double height, double margin, double size);
};
