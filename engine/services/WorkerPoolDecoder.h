#pragma once

#include <future>
#include <map>
#include <string>

#include "engine/services/AheadDecoder.h"
#include "engine/services/Image.h"

namespace engine {

// Decodes ahead on the engine's worker pool with the engine's own PNG decoder. Where the pool has
// no workers nothing is started.
class WorkerPoolDecoder : public AheadDecoder {
public:
    bool start(const std::string& path) override;
    bool isStarted(const std::string& path) const override { return coming.count(path) != 0; }
    bool take(const std::string& path, Image& out) override;
    void clear() override { coming.clear(); }

private:
    struct Decoded {
        bool ok = false;
        Image image;
    };
    // On a worker.
    static Decoded readAndDecode(const std::string& path);

    std::map<std::string, std::shared_future<Decoded>> coming;
};

} // namespace engine
