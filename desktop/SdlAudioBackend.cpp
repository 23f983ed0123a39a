#include "desktop/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/base/Log.h"

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int CHANNELS = 2;
constexpr int CHUNK_SAMPLES = 1024;
constexpr int EFFECT_CHANNELS = 16;

// Levels. Everything leaves the mixer at OUTPUT_LEVEL of its recorded level, which keeps the
// loudest moment of the game (three effects starting together) about 2 dB below the limiter.
// SDL_mixer sums the effects in 16 bits and saturates there, so it mixes them at half level and
// they are brought back here, where the sum has room.
constexpr float OUTPUT_LEVEL = 0.7f;
constexpr float EFFECT_MIX_LEVEL = 0.5f;
constexpr float EFFECT_RESTORE = OUTPUT_LEVEL / EFFECT_MIX_LEVEL;

// Music fades in and out over 10 ms, and so does the whole output at a pause: too short to hear
// as a fade, long enough not to click.
constexpr float RAMP_STEP = 1.0f / (0.010f * SAMPLE_RATE);
// A pause waits this long at most for the ramp to be mixed (the audio thread mixes a buffer of
// 23 ms at a time); a device that has stopped asking for sound is not waited for.
constexpr int PAUSE_WAIT_MS = 200;
// Restarts in quick succession leave voices ramping out; past this many the quietest goes.
constexpr std::size_t MAX_MUSIC_VOICES = 4;

// The limiter: no sample leaves above -1 dBFS. It looks 64 frames (1.5 ms) ahead, so its gain
// has come down smoothly by the time a peak arrives, and it recovers over 150 ms.
constexpr float LIMITER_CEILING = 0.891f;
constexpr std::size_t LOOKAHEAD = 64;
constexpr float LIMITER_RELEASE_STEP = 1.0f / (0.150f * SAMPLE_RATE);

// Pan -1 (left) to 1 (right) as the two channel levels: the far side fades, the near side stays.
void setPan(int channel, float pan) {
    const float clamped = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - clamped)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + clamped)));
    Mix_SetPanning(channel, left, right);
}

std::size_t framesOf(const Mix_Chunk* sound) {
    return sound->alen / (CHANNELS * sizeof(Sint16));
}

float moveToward(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

} // namespace

// One frame through the limiter; the frame that comes out is the one LOOKAHEAD frames older.
void SdlAudioBackend::limitFrame(float* frame) {
    LimiterState& state = limiter;
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    // Every gain that reaches the oldest frame was chosen knowing its level, and the average of
    // them is no higher than the least of them.
    const float hold = *std::min_element(state.needed.begin(), state.needed.end());
    state.released = std::min(hold, state.released + LIMITER_RELEASE_STEP);
    state.smoothing[state.next] = state.released;
    float gain = 0;
    for (float g : state.smoothing) {
        gain += g;
    }
    gain /= static_cast<float>(LOOKAHEAD);
    for (int c = 0; c < CHANNELS; ++c) {
        float& oldest = state.delayed[state.next * CHANNELS + c];
        const float incoming = frame[c];
        frame[c] = std::clamp(oldest * gain, -LIMITER_CEILING, LIMITER_CEILING);
        oldest = incoming;
    }
    state.needed[state.next] = peak > LIMITER_CEILING ? LIMITER_CEILING / peak : 1.0f;
    state.next = (state.next + 1) % LOOKAHEAD;
}

SdlAudioBackend::SdlAudioBackend()
    : decoder(std::make_unique<SoundDecoder>(
          [this](const std::string& path, const Mix_Chunk* chunk) { decodedOne(path, chunk); })) {
    voices.reserve(MAX_MUSIC_VOICES + 1);
    limiter.delayed.assign(LOOKAHEAD * CHANNELS, 0.0f);
    limiter.needed.assign(LOOKAHEAD, 1.0f);
    limiter.smoothing.assign(LOOKAHEAD, 1.0f);
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("Desktop: no sound device (%s)", SDL_GetError());
        engine::logInfo("no sound device: playing without sound");
        return nullptr;
    }
    // MP3 decoding is only there once asked for.
    const int decoders = Mix_Init(MIX_INIT_MP3);
    // Exactly this format: SDL converts for the device, and the mixing here can rely on it.
    if (Mix_OpenAudioDevice(SAMPLE_RATE, AUDIO_S16SYS, CHANNELS, CHUNK_SAMPLES, nullptr, 0) != 0) {
        engine::log("Desktop: no sound device (%s)", Mix_GetError());
        engine::logInfo("no sound device: playing without sound");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if ((decoders & MIX_INIT_MP3) == 0) {
        engine::log("Desktop: no MP3 decoder in SDL_mixer (%s), MP3 sounds stay silent",
                    Mix_GetError());
    }
    Mix_AllocateChannels(EFFECT_CHANNELS);
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    Mix_SetPostMix(&SdlAudioBackend::postMix, backend.get());
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    decoder->stop();
    // Once this returns the audio thread no longer looks at the voices or the sounds.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* loaded : decoder->chunks()) {
        Mix_FreeChunk(loaded);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// What the decoding thread had to say, said on the game's thread.
void SdlAudioBackend::logDecodes() {
    for (const SoundDecoder::Report& report : decoder->takeReports()) {
        if (report.failed) {
            engine::logWarning("Desktop: cannot load sound %s", report.text.c_str());
        } else {
            engine::log("Desktop: %s", report.text.c_str());
        }
    }
}

Mix_Chunk* SdlAudioBackend::effectSound(const std::string& path) {
    Mix_Chunk* loaded = decoder->wait(path);
    logDecodes();
    return loaded;
}

void SdlAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    logDecodes();
    std::lock_guard<std::mutex> lock(musicLock);
    // Playing starts the piece over, also when it is the one already playing: the old voice
    // ramps out while the new one ramps in from the beginning.
    stopVoices();
    pendingMusic.reset();
    bool found = false;
    const Mix_Chunk* loaded = decoder->find(path, found);
    if (!found) {
        pendingMusic = PendingMusic{path, loop};
        return;
    }
    startMusic(loaded, loop);
}

void SdlAudioBackend::decodedOne(const std::string& path, const Mix_Chunk* chunk) {
    std::lock_guard<std::mutex> lock(musicLock);
    if (pendingMusic && pendingMusic->path == path) {
        const bool loop = pendingMusic->loop;
        pendingMusic.reset();
        startMusic(chunk, loop);
    }
}

// Under the lock.
void SdlAudioBackend::startMusic(const Mix_Chunk* loaded, bool loop) {
    if (loaded == nullptr || framesOf(loaded) == 0) {
        return;
    }
    if (voices.size() >= MAX_MUSIC_VOICES) {
        voices.erase(std::min_element(
            voices.begin(), voices.end(),
            [](const MusicVoice& a, const MusicVoice& b) { return a.gain < b.gain; }));
    }
    MusicVoice voice;
    voice.sound = loaded;
    voice.loop = loop;
    voices.push_back(voice);
}

void SdlAudioBackend::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(musicLock);
    pendingMusic.reset();
    stopVoices();
}

// Under the lock. While the output is held silent, a stopped voice goes at once: ramping it out
// after the resume would let it be heard again for a moment.
void SdlAudioBackend::stopVoices() {
    for (MusicVoice& voice : voices) {
        voice.stopping = true;
    }
    if (held && holdGain == 0.0f) {
        voices.clear();
    }
}

void SdlAudioBackend::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
    Mix_Chunk* loaded = effectSound(path);
    // An effect belongs to its moment: one asked for while paused would sound late.
    if (loaded == nullptr || paused) {
        return;
    }
    // Level and pan are set before the effect starts, so no sample plays at the old ones.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        if (!toldChannelsFull) {
            toldChannelsFull = true;
            engine::logWarning("Desktop: all %d sound channels are busy; effects that find no "
                               "free channel are dropped (%s was the first)",
                               EFFECT_CHANNELS, path.c_str());
        }
        return;
    }
    const float level = std::clamp(gain, 0.0f, 1.0f) * EFFECT_MIX_LEVEL;
    Mix_Volume(channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
    setPan(channel, pan);
    if (Mix_PlayChannel(channel, loaded, loop ? -1 : 0) < 0) {
        engine::logWarning("Desktop: cannot play sound %s (%s)", path.c_str(), Mix_GetError());
    }
}

// Pausing mid-wave would click: the output ramps out first, and only then do the effects stop.
void SdlAudioBackend::pauseAll() {
    paused = true;
    {
        std::unique_lock<std::mutex> lock(musicLock);
        held = true;
        silenced.wait_for(lock, std::chrono::milliseconds(PAUSE_WAIT_MS),
                          [this] { return holdGain == 0.0f; });
    }
    Mix_Pause(-1);
}

void SdlAudioBackend::resumeAll() {
    paused = false;
    Mix_Resume(-1);
    std::lock_guard<std::mutex> lock(musicLock);
    held = false;
}

void SdlAudioBackend::postMix(void* backend, Uint8* stream, int length) {
    if (length > 0) {
        static_cast<SdlAudioBackend*>(backend)->finishMix(reinterpret_cast<Sint16*>(stream),
                                                          static_cast<std::size_t>(length) /
                                                              (CHANNELS * sizeof(Sint16)));
    }
}

// The channels' 16-bit mix comes in; out goes effects and music at their levels, limited. While
// held, the whole output ramps out, and then the music stands still.
void SdlAudioBackend::finishMix(Sint16* samples, std::size_t frames) {
    std::lock_guard<std::mutex> lock(musicLock);
    for (std::size_t f = 0; f < frames; ++f) {
        Sint16* out = &samples[f * CHANNELS];
        float frame[CHANNELS];
        for (int c = 0; c < CHANNELS; ++c) {
            frame[c] = static_cast<float>(out[c]) / 32768.0f * EFFECT_RESTORE;
        }
        holdGain = moveToward(holdGain, held ? 0.0f : 1.0f, RAMP_STEP);
        if (holdGain > 0.0f) {
            addMusic(frame);
        }
        for (int c = 0; c < CHANNELS; ++c) {
            frame[c] *= holdGain;
        }
        limitFrame(frame);
        for (int c = 0; c < CHANNELS; ++c) {
            out[c] = static_cast<Sint16>(std::lround(frame[c] * 32767.0f));
        }
    }
    if (held && holdGain == 0.0f) {
        silenced.notify_all();
    }
}

// Adds one frame of every music voice at its ramp.
void SdlAudioBackend::addMusic(float* frame) {
    for (MusicVoice& voice : voices) {
        voice.gain = moveToward(voice.gain, voice.stopping ? 0.0f : 1.0f, RAMP_STEP);
        const auto* pcm = reinterpret_cast<const Sint16*>(voice.sound->abuf);
        const float level = voice.gain * OUTPUT_LEVEL / 32768.0f;
        for (int c = 0; c < CHANNELS; ++c) {
            frame[c] += static_cast<float>(pcm[voice.frame * CHANNELS + c]) * level;
        }
        if (++voice.frame == framesOf(voice.sound)) {
            voice.frame = 0;
            if (!voice.loop) {
                voice.stopping = true;
                voice.gain = 0; // a piece that does not loop has ended in its own silence
            }
        }
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [](const MusicVoice& v) { return v.stopping && v.gain == 0; }),
                 voices.end());
}
