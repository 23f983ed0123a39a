#include "desktop/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int CHUNK_SAMPLES = 1024;
constexpr int EFFECT_CHANNELS = 16;

// Pan -1 (left) to 1 (right) as the two channel levels: the far side fades, the near side stays.
void setPan(int channel, float pan) {
    const float clamped = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - clamped)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + clamped)));
    Mix_SetPanning(channel, left, right);
}

} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("Desktop: no sound device (%s), playing silently", SDL_GetError());
        return nullptr;
    }
    // MP3 decoding is only there once asked for.
    const int decoders = Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(SAMPLE_RATE, MIX_DEFAULT_FORMAT, 2, CHUNK_SAMPLES) != 0) {
        engine::log("Desktop: no sound device (%s), playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if ((decoders & MIX_INIT_MP3) == 0) {
        engine::log("Desktop: no MP3 decoder in SDL_mixer (%s), music stays silent",
                    Mix_GetError());
    }
    Mix_AllocateChannels(EFFECT_CHANNELS);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, loaded] : musicCache) {
        if (loaded != nullptr) {
            Mix_FreeMusic(loaded);
        }
    }
    for (auto& [path, loaded] : chunkCache) {
        if (loaded != nullptr) {
            Mix_FreeChunk(loaded);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Music* SdlAudioBackend::music(const std::string& path) {
    auto found = musicCache.find(path);
    if (found != musicCache.end()) {
        return found->second;
    }
    Mix_Music* loaded = Mix_LoadMUS(path.c_str());
    if (loaded == nullptr) {
        engine::log("Desktop: cannot load music %s (%s)", path.c_str(), Mix_GetError());
    }
    musicCache[path] = loaded;
    return loaded;
}

Mix_Chunk* SdlAudioBackend::chunk(const std::string& path) {
    auto found = chunkCache.find(path);
    if (found != chunkCache.end()) {
        return found->second;
    }
    Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
    if (loaded == nullptr) {
        engine::log("Desktop: cannot load sound %s (%s)", path.c_str(), Mix_GetError());
    }
    chunkCache[path] = loaded;
    return loaded;
}

void SdlAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_Music* loaded = music(path);
    if (loaded == nullptr) {
        Mix_HaltMusic();
        return;
    }
    // Playing starts the piece over, also when it is the one already playing.
    if (Mix_PlayMusic(loaded, loop ? -1 : 1) != 0) {
        engine::log("Desktop: cannot play music %s (%s)", path.c_str(), Mix_GetError());
    }
}

void SdlAudioBackend::stopBackgroundMusic() {
    Mix_HaltMusic();
}

void SdlAudioBackend::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
    Mix_Chunk* loaded = chunk(path);
    if (loaded == nullptr) {
        return;
    }
    // Level and pan are set before the effect starts, so no sample plays at the old ones.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        return; // every channel busy: the effect is dropped
    }
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    setPan(channel, pan);
    if (Mix_PlayChannel(channel, loaded, loop ? -1 : 0) < 0) {
        engine::log("Desktop: cannot play sound %s (%s)", path.c_str(), Mix_GetError());
    }
}
