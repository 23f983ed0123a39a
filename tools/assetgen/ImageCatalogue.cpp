/*
 * Gathers the game's images by passing one list to four art groups in turn.
 */
#include "ImageCatalogue.h"

#include "BannerArt.h"
#include "ButtonArt.h"
#include "SceneryArt.h"
#include "TileArt.h"

ImageList ImageCatalogue::all() {
    ImageList list;
    SceneryArt::addTo(list);
    ButtonArt::addTo(list);
    TileArt::addTo(list);
    BannerArt::addTo(list);
    return list;
}
