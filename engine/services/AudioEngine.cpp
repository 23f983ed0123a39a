/*
 * Records each sound request, resolves asset names through Assets and passes the path to a backend
 * if one is set. The record and the pause state are kept here, so they work without a backend.
 * Music and effects part ways during a pause: music is still passed on, effects are dropped.
 */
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
    // A backend set during a pause has missed pauseAll, so it is told now.
    if (output && paused) {
        output->pauseAll();
    }
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    // Recorded before the lookup, so events() shows a request even when its file is missing.
    remember(makeEvent(AudioEvent::Kind::PlayMusic, name, loop));
    music = name;
    std::string path = resolveSound(name);
    if (path.empty()) {
        logWarning("Audio: music \"%s\" not found", name.c_str());
        return;
    }
    if (output) {
        output->playBackgroundMusic(path, loop);
    }
}

void AudioEngine::stopBackgroundMusic() {
    remember(makeEvent(AudioEvent::Kind::StopMusic, "", false));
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
    remember(event);
    std::string path = resolveSound(name);
    if (path.empty()) {
        logWarning("Audio: effect \"%s\" not found", name.c_str());
        return;
    }
    // An effect dropped here is not played after resumeAll; it stays in the record alone.
    if (output && !paused) {
        output->playEffect(path, loop, pitch, pan, gain);
    }
}

void AudioEngine::pauseAll() {
    if (paused) {
        return;
    }
    // Set even with no backend, for setBackend to read later.
    paused = true;
    if (output) {
        output->pauseAll();
    }
}

void AudioEngine::resumeAll() {
    if (!paused) {
        return;
    }
    paused = false;
    if (output) {
        output->resumeAll();
    }
}

void AudioEngine::remember(const AudioEvent& event) {
    // A long session keeps only the latest calls, so the record cannot grow without end.
    if (record.size() >= MAX_EVENTS) {
        // Dropping half at once spares shifting the list on each call: at 4096 entries the oldest
        // 2048 go, and the new one makes 2049.
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(MAX_EVENTS / 2));
    }
    record.push_back(event);
}

} // namespace engine
