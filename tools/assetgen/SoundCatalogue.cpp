#include "SoundCatalogue.h"

#include "Synth.h"

namespace {
struct Note {
    double beat;
    int midi;
    double beats;
};

struct Chord {
    int root;     // bass note
    int tones[3]; // the chord in the middle register
};
} // namespace

std::vector<SoundCatalogue::Sound> SoundCatalogue::all() {
    return {
        {"tafels3.mp3", menuMusic()},
        {"superstager.mp3", exerciseMusic()},
        {"cartoon019.mp3", wrongAnswer()},
        {"kidscheering.mp3", cheering()},
        {"levelup.mp3", levelUp()},
        {"button_push.mp3", buttonPush()},
        {"tik.wav", tick()},
    };
}

// A sunny steel-drum tune over marimba, bass and shaker: eight bars at 120 beats a minute,
// 16 s, which loop without a seam.
std::vector<float> SoundCatalogue::menuMusic() {
    const double beat = 0.5;
    const int bars = 8;
    Synth synth(bars * 4 * beat, true);
    const Chord chords[bars] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}},
                                {43, {55, 59, 62}}, {48, {60, 64, 67}}, {45, {57, 60, 64}},
                                {50, {57, 62, 65}}, {43, {55, 59, 62}}};
    const Note melody[] = {
        {0, 76, 1},     {1, 79, 1},    {2, 81, .5},    {2.5, 79, .5}, {3, 76, 1},    {4, 72, 1},
        {5, 76, 1},     {6, 81, 2},    {8, 81, 1},     {9, 84, .5},   {9.5, 81, .5}, {10, 79, 1},
        {11, 77, 1},    {12, 79, 1.5}, {13.5, 74, .5}, {14, 71, 1},   {15, 74, 1},   {16, 76, .5},
        {16.5, 79, .5}, {17, 84, 1},   {18, 79, 1},    {19, 76, 1},   {20, 81, 1},   {21, 79, .5},
        {21.5, 76, .5}, {22, 72, 2},   {24, 74, 1},    {25, 77, 1},   {26, 81, 1},   {27, 77, 1},
        {28, 79, 1},    {29, 74, .5},  {29.5, 76, .5}, {30, 74, 1},   {31, 71, 1},
    };
    for (const Note& n : melody)
        synth.steelDrum(n.beat * beat, Synth::noteHz(n.midi), n.beats * beat + 0.35, 0.32);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar];
        const double t = bar * 4 * beat;
        synth.bass(t, Synth::noteHz(c.root - 12), 2 * beat, 0.42);
        synth.bass(t + 2 * beat, Synth::noteHz(c.root - 5), 2 * beat, 0.36);
        for (int b = 0; b < 4; ++b) {
            const double offbeat = t + (b + 0.5) * beat;
            synth.marimba(offbeat, Synth::noteHz(c.tones[b % 2 == 0 ? 1 : 2]), 0.45, 0.13);
            synth.marimba(offbeat, Synth::noteHz(c.tones[0]), 0.45, 0.1);
        }
        synth.softKick(t, 0.35);
        synth.softKick(t + 2 * beat, 0.3);
        for (int e = 0; e < 8; ++e)
            synth.shaker(t + e * beat / 2, e % 2 == 1 ? 0.1 : 0.05);
    }
    synth.normalise(0.6);
    return synth.samples();
}

// Calm, thinking music for the exercises: a marimba ripple over a soft bass, four bars at 126
// beats a minute (a whole number of samples per beat), looping.
std::vector<float> SoundCatalogue::exerciseMusic() {
    const double beat = 60.0 / 126.0;
    const int bars = 4;
    Synth synth(bars * 4 * beat, true);
    const Chord chords[bars] = {
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {60, 64, 67}}, {43, {55, 59, 62}}};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar];
        const double t = bar * 4 * beat;
        const int ripple[8] = {c.tones[0], c.tones[1], c.tones[2], c.tones[0] + 12,
                               c.tones[2], c.tones[1], c.tones[2], c.tones[1]};
        for (int e = 0; e < 8; ++e) {
            synth.marimba(t + e * beat / 2, Synth::noteHz(ripple[e]), 0.4, e % 2 == 0 ? 0.2 : 0.14);
            synth.shaker(t + e * beat / 2, e % 2 == 1 ? 0.07 : 0.035);
        }
        for (int b = 0; b < 4; ++b)
            synth.bass(t + b * beat, Synth::noteHz(c.root - 12 + (b == 2 ? 7 : 0)), beat, 0.3);
        synth.woodBlock(t + beat, 900, 0.08);
        synth.woodBlock(t + 3 * beat, 900, 0.08);
    }
    // A bell answers at the end of every second bar.
    synth.bell(1 * 4 * beat + 3 * beat, Synth::noteHz(84), 0.9, 0.1);
    synth.bell(3 * 4 * beat + 3 * beat, Synth::noteHz(83), 0.9, 0.1);
    synth.normalise(0.5);
    return synth.samples();
}

// "Wah-wah": two soft falling notes, more a shrug than a buzzer.
std::vector<float> SoundCatalogue::wrongAnswer() {
    Synth synth(0.95, false);
    synth.glide(0.0, 0.26, 392, 370, 0, 0.5);
    synth.glide(0.3, 0.6, 330, 247, 6, 0.5);
    // A square-ish tone sounds louder than its peak says: keep it well below the music.
    synth.normalise(0.32);
    return synth.samples();
}

// Children cheering: a handful of "yay" voices and a burst of clapping.
std::vector<float> SoundCatalogue::cheering() {
    Synth synth(2.4, false);
    const double voices[][3] = {{0.00, 1.7, 420}, {0.05, 1.5, 510}, {0.12, 1.8, 360},
                                {0.18, 1.4, 470}, {0.25, 1.6, 560}, {0.32, 1.3, 400}};
    for (const auto& v : voices)
        synth.cheerVoice(v[0], v[1], v[2], 0.35);
    for (int i = 0; i < 90; ++i) {
        const double t = 0.1 + synth.random() * 2.0;
        synth.clap(t, 0.25 + synth.random() * 0.2);
    }
    synth.normalise(0.6);
    return synth.samples();
}

// A rising arpeggio of bells ending on a bright chord.
std::vector<float> SoundCatalogue::levelUp() {
    Synth synth(1.8, false);
    const int arpeggio[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        synth.bell(i * 0.1, Synth::noteHz(arpeggio[i]), 0.7, 0.35);
    for (int tone : {84, 88, 91})
        synth.bell(0.42, Synth::noteHz(tone), 1.35, 0.22);
    for (int i = 0; i < 6; ++i)
        synth.bell(0.5 + i * 0.12, Synth::noteHz(96 + (i % 3) * 4), 0.3, 0.06);
    synth.normalise(0.6);
    return synth.samples();
}

std::vector<float> SoundCatalogue::buttonPush() {
    Synth synth(0.15, false);
    synth.pop(0, 1);
    synth.normalise(0.6);
    return synth.samples();
}

std::vector<float> SoundCatalogue::tick() {
    Synth synth(0.08, false);
    synth.woodBlock(0, 1500, 1);
    synth.normalise(0.55);
    return synth.samples();
}
