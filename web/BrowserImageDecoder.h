#pragma once

#include <string>

#include "engine/services/AheadDecoder.h"

// Decoding ahead with the browser's own image decoder: createImageBitmap on the packed file's
// bytes, off the page's thread, then the pixels read back through a 2D canvas. The decode runs
// while the game goes on; an image asked for before its decode finished is decoded by the
// engine's decoder as it always was. Without createImageBitmap and OffscreenCanvas nothing is
// started. Implemented in library_image_decoder.js.
class BrowserImageDecoder : public engine::AheadDecoder {
public:
    bool start(const std::string& path) override;
    bool isStarted(const std::string& path) const override;
    bool take(const std::string& path, engine::Image& out) override;
    void clear() override;
};
