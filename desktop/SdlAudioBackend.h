#pragma once

#include <SDL_mixer.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/SoundDecoder.h"
#include "engine/services/AudioEngine.h"

// Sound through SDL2_mixer, on a device opened as s16 stereo at 44.1 kHz.
// - Effects play on 16 mixer channels; one that finds them all busy is dropped (logged once).
// - Music is decoded like an effect but mixed here, after the channels: it ramps in and out over a
//   few milliseconds, so stopping or restarting it does not click.
// - A look-ahead limiter on the final mix keeps every sample below full scale, and the levels
//   leave headroom so that it seldom has to act.
// - Every sound of a folder is decoded on a thread of its own from the first time anything of
//   that folder plays, that file first, so the game's thread never decodes. Music asked for before
//   its file is decoded starts once it is (a few milliseconds late); an effect waits for its file.
//   Files stay decoded for the backend's life; one that does not load is logged once.
// - Pause holds music and effects; effects asked for while paused are not played.
// Pitch is not supported (the game only ever asks for 1). Tested with SDL2 2.26 and SDL2_mixer 2.6
// through SDL's disk audio driver.
class SdlAudioBackend : public engine::AudioBackend {
public:
    // Opens the sound device; null with one log line when there is none (the game then plays
    // silently).
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void pauseAll() override;
    void resumeAll() override;

private:
    // A music piece sounding or ramping out.
    struct MusicVoice {
        const Mix_Chunk* sound;
        std::size_t frame = 0;
        bool loop = false;
        float gain = 0;
        bool stopping = false;
    };
    // The limiter's memory between mixes: the frames it holds back and the gains ahead of them.
    struct LimiterState {
        std::vector<float> delayed;   // interleaved stereo frames, the oldest at next
        std::vector<float> needed;    // the gain each held frame needs to stay at the ceiling
        std::vector<float> smoothing; // the latest gains, averaged into the one applied
        std::size_t next = 0;
        float released = 1;
    };

    struct PendingMusic {
        std::string path;
        bool loop = false;
    };

    SdlAudioBackend();
    Mix_Chunk* effectSound(const std::string& path);
    void logDecodes();
    void startMusic(const Mix_Chunk* loaded, bool loop);
    void stopVoices();
    // On the decoding thread.
    void decodedOne(const std::string& path, const Mix_Chunk* chunk);

    static void postMix(void* backend, Uint8* stream, int length);
    void finishMix(Sint16* samples, std::size_t frames);
    void addMusic(float* frame);
    void limitFrame(float* frame);

    bool paused = false;
    bool toldChannelsFull = false;

    // Shared with the audio thread, under the lock.
    std::mutex musicLock;
    std::condition_variable silenced;
    std::vector<MusicVoice> voices;
    std::optional<PendingMusic> pendingMusic;
    bool held = false;
    float holdGain = 1;

    // The audio thread's own.
    LimiterState limiter;

    std::unique_ptr<SoundDecoder> decoder;
};
