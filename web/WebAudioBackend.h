#pragma once

#include <string>

#include "engine/services/AudioEngine.h"

// Sound through the page's Web Audio (web/library_reken.js). The files are read from the packed
// asset folders by the full paths the audio engine hands over. Everything plays through a
// headroom gain and a limiter; music ramps in and out; pausing suspends the whole context.
class WebAudioBackend : public engine::AudioBackend {
public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void playEffect(const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void pauseAll() override;
    void resumeAll() override;

    // Silences everything while the page is hidden.
    static void setPaused(bool paused);
};
