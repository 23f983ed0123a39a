#pragma once

#include "ImageSpec.h"

// The level tiles and what sits on them: stars, their glow, the lock; and the right and wrong
// marks of the results list.
class TileArt {
public:
    static void addTo(ImageList& list);

private:
    static void levelTile(cairo_t* cr);
    static void star(cairo_t* cr);
    static void emptyStar(cairo_t* cr);
    static void starGlow(cairo_t* cr);
    static void lock(cairo_t* cr);
    static void tick(cairo_t* cr);
    static void cross(cairo_t* cr);
};
