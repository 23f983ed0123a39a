#pragma once

#include <string>

namespace engine {

class Image;

// Decodes image files before they are asked for, beside the frame loop. The texture cache starts
// a decode for each image a screen will need and takes the pixels when the image is asked for;
// when there are none to take it decodes the file itself. Used on the main thread only, and it
// logs nothing: the texture cache says what went wrong with a file.
class AheadDecoder {
public:
    virtual ~AheadDecoder() = default;

    // Starts decoding the file at this full path; false when it cannot here.
    virtual bool start(const std::string& path) = 0;
    virtual bool isStarted(const std::string& path) const = 0;
    // The pixels of a started decode (waiting for it where that is quicker than decoding again);
    // false when it failed or has not finished. The decode is forgotten either way.
    virtual bool take(const std::string& path, Image& out) = 0;
    // Forgets every decode; those still running finish with nobody taking them.
    virtual void clear() = 0;
};

} // namespace engine
