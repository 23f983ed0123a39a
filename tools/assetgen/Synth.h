#pragma once

#include <cstdint>
#include <vector>

// A mono sample buffer with a few gentle instruments. A looping buffer has a fixed length and
// notes that ring past its end wrap round to its start, so the loop has no seam.
class Synth {
public:
    static constexpr int sampleRate = 22050;

    explicit Synth(double seconds, bool loops);

    // Instruments. `start` and `length` in seconds; `gain` roughly the peak.
    void steelDrum(double start, double frequency, double length, double gain);
    void marimba(double start, double frequency, double length, double gain);
    void bass(double start, double frequency, double length, double gain);
    void bell(double start, double frequency, double length, double gain);
    void shaker(double start, double gain);
    void softKick(double start, double gain);
    void woodBlock(double start, double frequency, double gain);
    // A tone gliding from one pitch to another, with vibrato, through a soft low-pass.
    void glide(double start, double length, double fromHz, double toHz, double vibratoHz,
               double gain);
    void pop(double start, double gain);
    // A child's "yay": a buzzy voice through two vowel formants, gliding up.
    void cheerVoice(double start, double length, double pitch, double gain);
    void clap(double start, double gain);

    void normalise(double peak);
    const std::vector<float>& samples() const { return samples_; }
    // A deterministic pseudo-random number in [0, 1), for noise and for scattering events.
    double random();

    static double noteHz(int midi);

private:
    void add(long index, double value);
    long toIndex(double seconds) const;

    std::vector<float> samples_;
    bool loops_;
    uint32_t noiseState_ = 0x2545f491u;
};
