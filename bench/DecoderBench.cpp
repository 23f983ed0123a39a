// The PNG decoders a native host could use, on the game's own assets (every image of hd/ and
// sd/): the engine's Image (stb_image after its own chunk CRC and zlib checks), stb_image alone,
// and libspng with its own checks. Google Benchmark prints each one's time per full pass;
// compare the lines of the same run.
#include <benchmark/benchmark.h>

#include <spng.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "engine/services/Image.h"

namespace {

// The first call reads the files and later calls return the same vector, so all the decoders get
// identical bytes in the same order. The extension test is case-sensitive, and a missing folder
// makes the iterator throw.
const std::vector<std::string>& assetFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> bytes;
        for (const char* folder : {"hd", "sd"}) {
            for (const auto& entry : std::filesystem::directory_iterator(
                     std::string(REKEN_ASSETS_DIR) + "/" + folder)) {
                if (entry.path().extension() == ".png") {
                    std::ifstream in(entry.path(), std::ios::binary);
                    bytes.emplace_back(std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>());
                }
            }
        }
        return bytes;
    }();
    return files;
}

// Sums the compressed sizes, so the reported throughput is in PNG bytes and not in decoded pixels.
// Files of 1000 and 500 bytes over 10 iterations count as 15,000 bytes.
std::size_t totalBytes() {
    std::size_t sum = 0;
    for (const std::string& file : assetFiles()) {
        sum += file.size();
    }
    return sum;
}

void BM_EngineImage(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : assetFiles()) {
            engine::Image image;
            // Using the result keeps the optimiser from dropping the decode.
            benchmark::DoNotOptimize(engine::Image::decodePng(file, image));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes()));
    state.counters["files"] = static_cast<double>(assetFiles().size());
}
BENCHMARK(BM_EngineImage)->Unit(benchmark::kMillisecond);

void BM_StbImage(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : assetFiles()) {
            int width = 0, height = 0, channels = 0;
            // The final 4 asks for RGBA whatever the file holds, to match the RGBA8 output asked
            // of libspng. The pixels are newly allocated for each file and freed within the timed
            // loop.
            stbi_uc* pixels =
                stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                      static_cast<int>(file.size()), &width, &height, &channels, 4);
            benchmark::DoNotOptimize(pixels);
            stbi_image_free(pixels);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes()));
    state.counters["files"] = static_cast<double>(assetFiles().size());
}
BENCHMARK(BM_StbImage)->Unit(benchmark::kMillisecond);

void BM_Libspng(benchmark::State& state) {
    // Shared by all files and passes: once it has grown to the largest image, resize needs no new
    // allocation, unlike the stb_image loop, which allocates for each file.
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        for (const std::string& file : assetFiles()) {
            spng_ctx* context = spng_ctx_new(0);
            spng_set_png_buffer(context, file.data(), file.size());
            std::size_t size = 0;
            // Zero means success. The size must be known before decoding, because libspng writes
            // into a buffer the caller provides. SPNG_DECODE_TRNS applies the transparency of a
            // tRNS chunk to the alpha channel.
            if (spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
                pixels.resize(size);
                spng_decode_image(context, pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
            }
            benchmark::DoNotOptimize(pixels.data());
            // A context serves one image, so making and freeing it is part of the measured cost.
            spng_ctx_free(context);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes()));
}
BENCHMARK(BM_Libspng)->Unit(benchmark::kMillisecond);

} // namespace
