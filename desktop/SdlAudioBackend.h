#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>

#include "engine/services/AudioEngine.h"

// Sound through SDL2_mixer: one piece of music at a time and effects on free channels. Loaded
// files stay cached for the life of the backend; a file that does not load is logged once.
class SdlAudioBackend : public engine::AudioBackend {
public:
    // Opens the sound device; null with one log line when there is none (the game then plays
    // silently).
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    // SDL_mixer cannot change pitch; the game only ever asks for 1.
    void playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;

private:
    SdlAudioBackend() = default;
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);

    std::map<std::string, Mix_Music*> musicCache;
    std::map<std::string, Mix_Chunk*> chunkCache;
};
