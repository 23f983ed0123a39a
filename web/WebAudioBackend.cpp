/*
 * Passes each audio call on to the page's C functions, with paths as C strings and flags as 0 or
 * 1, and keeps no state of its own.
 */
#include "web/WebAudioBackend.h"

extern "C" {
void rekenAudioPlayMusic(const char* path, int loop);
void rekenAudioStopMusic();
void rekenAudioPlayEffect(const char* path, int loop, float pitch, float pan, float gain);
void rekenAudioSetPaused(int paused);
}

void WebAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    rekenAudioPlayMusic(path.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::stopBackgroundMusic() {
    rekenAudioStopMusic();
}

void WebAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    rekenAudioPlayEffect(path.c_str(), loop ? 1 : 0, pitch, pan, gain);
}

void WebAudioBackend::pauseAll() {
    setPaused(true);
}

void WebAudioBackend::resumeAll() {
    setPaused(false);
}

// Static, so it can pause the sound without a backend object; pauseAll and resumeAll end here too.
void WebAudioBackend::setPaused(bool paused) {
    rekenAudioSetPaused(paused ? 1 : 0);
}
