#include "engine/services/AudioEngine.h"

#include "engine/base/Log.h"
#include "engine/services/Assets.h"

namespace engine {

namespace {

// The full path of a sound asset, empty when the name does not resolve.
std::string resolveSound(const std::string& name) {
    return Assets::getInstance().fullPathForName(name);
}

AudioEvent makeEvent(AudioEvent::Kind kind, const std::string& name, bool loop) {
    AudioEvent event{kind, name};
    event.loop = loop;
    return event;
}

} // namespace

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    output = std::move(backend);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    record.push_back(makeEvent(AudioEvent::Kind::PlayMusic, name, loop));
    music = name;
    std::string path = resolveSound(name);
    if (path.empty()) {
        log("Audio: music \"%s\" not found", name.c_str());
        return;
    }
    if (output) {
        output->playBackgroundMusic(path, loop);
    }
}

void AudioEngine::stopBackgroundMusic() {
    record.push_back(makeEvent(AudioEvent::Kind::StopMusic, "", false));
    music.clear();
    if (output) {
        output->stopBackgroundMusic();
    }
}

void AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan,
                             float gain) {
    AudioEvent event = makeEvent(AudioEvent::Kind::PlayEffect, name, loop);
    event.pitch = pitch;
    event.pan = pan;
    event.gain = gain;
    record.push_back(event);
    std::string path = resolveSound(name);
    if (path.empty()) {
        log("Audio: effect \"%s\" not found", name.c_str());
        return;
    }
    if (output) {
        output->playEffect(path, loop, pitch, pan, gain);
    }
}

} // namespace engine
