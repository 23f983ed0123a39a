#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {

// Facts about the device that the host knows: the language code ("nl", "es-ES", ...) and the
// frame size in pixels a new view gets.
class DeviceInfo {
public:
    static DeviceInfo& getInstance();

    const std::string& getLanguageCode() const { return languageCode; }
    void setLanguageCode(std::string code) { languageCode = std::move(code); }
    Size getDefaultFrameSize() const { return defaultFrameSize; }
    void setDefaultFrameSize(Size size) { defaultFrameSize = size; }

private:
    std::string languageCode = "en";
    Size defaultFrameSize{640, 960};
};

} // namespace engine
