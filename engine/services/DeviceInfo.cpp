/*
 * Hands out the one DeviceInfo, built on the first call.
 */
#include "engine/services/DeviceInfo.h"

namespace engine {

DeviceInfo& DeviceInfo::getInstance() {
    static DeviceInfo info;
    return info;
}

} // namespace engine
