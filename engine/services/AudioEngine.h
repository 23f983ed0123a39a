#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Plays sound for a host. The default backend plays nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    // Holds music and sounding effects where they are, and lets them go on. Music asked for
    // while held starts on resume.
    virtual void pauseAll() {}
    virtual void resumeAll() {}
};

// What was asked of the audio engine, in order; kept by every backend so tests can look.
struct AudioEvent {
    enum class Kind { PlayMusic, StopMusic, PlayEffect };
    Kind kind;
    std::string name; // the asset name as the game gave it
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
};

class AudioEngine {
public:
    static AudioEngine& getInstance();

    void setBackend(std::unique_ptr<AudioBackend> backend);

    void playBackgroundMusic(const std::string& name, bool loop);
    void stopBackgroundMusic();
    void playEffect(const std::string& name, bool loop = false, float pitch = 1.0f,
                    float pan = 0.0f, float gain = 1.0f);

    // The app in the background is silent: music and effects hold until resumeAll. Effects asked
    // for in between are recorded but not played (they would sound late); music asked for then
    // starts on resume. Each call acts only when it changes the state.
    void pauseAll();
    void resumeAll();
    bool isPaused() const { return paused; }

    static constexpr std::size_t MAX_EVENTS = 4096;

    // The music playing now (empty when stopped) and the record of calls (the latest ones).
    const std::string& currentMusic() const { return music; }
    const std::vector<AudioEvent>& events() const { return record; }
    void clearEvents() { record.clear(); }

private:
    std::unique_ptr<AudioBackend> output;
    std::string music;
    bool paused = false;
    void remember(const AudioEvent& event);

    std::vector<AudioEvent> record;
};

} // namespace engine
