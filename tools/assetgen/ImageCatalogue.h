#pragma once

#include "ImageSpec.h"

// Every image of the game, from all the art groups.
class ImageCatalogue {
public:
    static ImageList all();
};
