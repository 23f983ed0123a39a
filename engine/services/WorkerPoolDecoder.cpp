#include "engine/services/WorkerPoolDecoder.h"

#include <memory>

#include "engine/base/FileBytes.h"
#include "engine/base/WorkerPool.h"

namespace engine {

bool WorkerPoolDecoder::start(const std::string& path) {
    if (isStarted(path)) {
        return true;
    }
    auto task =
        std::make_shared<std::packaged_task<Decoded()>>([path] { return readAndDecode(path); });
    std::shared_future<Decoded> result = task->get_future().share();
    if (!WorkerPool::getInstance().submit([task] { (*task)(); })) {
        return false;
    }
    coming.emplace(path, std::move(result));
    return true;
}

bool WorkerPoolDecoder::take(const std::string& path, Image& out) {
    const auto found = coming.find(path);
    if (found == coming.end()) {
        return false;
    }
    const std::shared_future<Decoded> result = found->second;
    coming.erase(found);
    // This was the only future of the decode: its image can be moved out.
    Decoded& decoded = const_cast<Decoded&>(result.get());
    if (!decoded.ok) {
        return false;
    }
    out = std::move(decoded.image);
    return true;
}

WorkerPoolDecoder::Decoded WorkerPoolDecoder::readAndDecode(const std::string& path) {
    Decoded decoded;
    std::string bytes;
    decoded.ok = FileBytes::read(path, bytes) && Image::decodePng(bytes, decoded.image);
    // As it will be drawn: the frame that uploads it need not.
    decoded.image.premultiplyAlpha();
    return decoded;
}

} // namespace engine
