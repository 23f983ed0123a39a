#pragma once

#include <string>
#include <vector>

// The game's music and sound effects, synthesised from code.
class SoundCatalogue {
public:
    struct Sound {
        std::string name; // ".mp3" names are encoded as MP3, ".wav" names stay 16-bit WAV
        std::vector<float> samples;
    };

    static std::vector<Sound> all();

private:
    static std::vector<float> menuMusic();
    static std::vector<float> exerciseMusic();
    static std::vector<float> wrongAnswer();
    static std::vector<float> cheering();
    static std::vector<float> levelUp();
    static std::vector<float> buttonPush();
    static std::vector<float> tick();
};
