/*
 * Mixes synthetic instruments into one mono sample buffer. An instrument turns its start and
 * length into sample indices, computes a waveform sample by sample, shapes it with a fade and
 * hands it to add, which sums it onto what is already there, so notes may overlap and be written
 * in any time order. The noisy instruments and outside callers draw from one shared random state,
 * so changing the order or number of those calls changes the noise that follows. normalise
 * rescales the whole buffer, so it belongs after the last note and before the samples are read.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double twoPi = 2 * std::numbers::pi;

// Attack and release ramps that keep every note free of clicks.
double envelope(double t, double length, double attack, double decay) {
    if (t < 0 || t > length)
        return 0;
    const double rise = std::min(1.0, t / attack);
    const double release = std::min(1.0, (length - t) / 0.02);
    // decay is a time constant, not a length: with 0.5 a note has sunk to about 37% after 0.5 s
    // and 14% after 1 s, before the 20 ms release takes the rest to zero.
    return rise * release * std::exp(-t / decay);
}

// Two-pole resonator used as a band-pass (for noise and vowel formants).
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    Resonator(double hz, double bandwidth) {
        // The bandwidth sets the pole radius r. It must be positive to keep r below 1, or the
        // ringing would never die out. A narrow band puts r near 1 (160 Hz gives about 0.98), so
        // gain becomes small and callers multiply the result back up.
        const double r = std::exp(-std::numbers::pi * bandwidth / Synth::sampleRate);
        a1 = 2 * r * std::cos(twoPi * hz / Synth::sampleRate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double step(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        // Shift the older output first; the other way round both would hold the new value.
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

// The length is final for a looping buffer, but only a minimum for a one-shot, which add may
// extend.
Synth::Synth(double seconds, bool loops)
    : samples_(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.0f), loops_(loops) {}

double Synth::noteHz(int midi) {
    // Equal temperament around note 69 = 440 Hz: twelve notes up doubles the pitch, so 81 gives
    // 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double Synth::random() {
    // The unsigned arithmetic wraps at 32 bits, which is the generator's modulus.
    noiseState_ = noiseState_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits, the least random ones in such a generator, leaves 24 bits. Divided
    // by 2^24 the result stays below 1.
    return (noiseState_ >> 8) / 16777216.0;
}

long Synth::toIndex(double seconds) const {
    return std::lround(seconds * sampleRate);
}

// In a loop of 352800 samples, index 352900 lands on 100. A one-shot buffer instead grows with
// silence up to the index, and samples before its start are dropped.
void Synth::add(long index, double value) {
    const long size = static_cast<long>(samples_.size());
    if (loops_) {
        index %= size;
        // The remainder of a negative index is negative or zero in C++, so lift it back into
        // range.
        if (index < 0)
            index += size;
    } else if (index >= size) {
        samples_.resize(static_cast<size_t>(index) + 1, 0.0f);
    }
    if (index >= 0)
        samples_[static_cast<size_t>(index)] += static_cast<float>(value);
}

void Synth::steelDrum(double start, double f, double length, double gain) {
    const long first = toIndex(start);
    const long count = toIndex(length);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The higher partials fade sooner (0.22 s and 0.09 s against 0.5 s), so the note starts
        // bright and mellows. The 3.01 is slightly off a whole multiple, which makes that partial
        // drift against the others.
        const double v = std::sin(twoPi * f * t) * envelope(t, length, 0.004, 0.5) +
                         0.5 * std::sin(twoPi * 2.0 * f * t) * envelope(t, length, 0.004, 0.22) +
                         0.22 * std::sin(twoPi * 3.01 * f * t) * envelope(t, length, 0.002, 0.09);
        add(first + i, gain * v / 1.5);
    }
}

void Synth::marimba(double start, double f, double length, double gain) {
    const long first = toIndex(start);
    const long count = toIndex(length);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double v = std::sin(twoPi * f * t) * envelope(t, length, 0.003, 0.28) +
                         0.25 * std::sin(twoPi * 3.93 * f * t) * envelope(t, length, 0.002, 0.04);
        add(first + i, gain * v);
    }
}

void Synth::bass(double start, double f, double length, double gain) {
    const long first = toIndex(start);
    const long count = toIndex(length);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The octave has its own quick fade on top of the shared envelope, leaving a nearly pure
        // sine after the first few tenths of a second.
        const double v =
            std::sin(twoPi * f * t) + 0.3 * std::sin(twoPi * 2 * f * t) * std::exp(-t / 0.1);
        add(first + i, gain * v * envelope(t, length, 0.01, 0.6));
    }
}

void Synth::bell(double start, double f, double length, double gain) {
    const long first = toIndex(start);
    const long count = toIndex(length);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double v = std::sin(twoPi * f * t) * envelope(t, length, 0.002, 0.45) +
                         0.35 * std::sin(twoPi * 2.76 * f * t) * envelope(t, length, 0.002, 0.16) +
                         0.15 * std::sin(twoPi * 5.4 * f * t) * envelope(t, length, 0.001, 0.06);
        add(first + i, gain * v / 1.3);
    }
}

void Synth::shaker(double start, double gain) {
    const long first = toIndex(start);
    const double length = 0.06;
    const long count = toIndex(length);
    Resonator band(7000, 3000);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double noise = random() * 2 - 1;
        add(first + i, gain * 3 * band.step(noise) * envelope(t, length, 0.008, 0.018));
    }
}

void Synth::softKick(double start, double gain) {
    const long first = toIndex(start);
    const double length = 0.22;
    const long count = toIndex(length);
    double phase = 0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double f = 50 + 70 * std::exp(-t / 0.03);
        // With a changing pitch the phase has to be summed step by step; sin(twoPi * f * t) would
        // bend the pitch wrongly. Here f falls from 120 Hz towards 50 Hz.
        phase += twoPi * f / sampleRate;
        add(first + i, gain * std::sin(phase) * envelope(t, length, 0.002, 0.09));
    }
}

void Synth::woodBlock(double start, double f, double gain) {
    const long first = toIndex(start);
    const double length = 0.07;
    const long count = toIndex(length);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double v = std::sin(twoPi * f * t) * envelope(t, length, 0.0008, 0.018) +
                         0.4 * std::sin(twoPi * 2.3 * f * t) * envelope(t, length, 0.0005, 0.008);
        add(first + i, gain * v);
    }
}

void Synth::glide(double start, double length, double fromHz, double toHz, double vibratoHz,
                  double gain) {
    const long first = toIndex(start);
    const long count = toIndex(length);
    double phase = 0;
    double smooth = 0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double progress = t / length;
        // The vibrato deepens from nothing to 2.5% at the end of the note. A vibratoHz of 0 makes
        // the sine zero and the pitch glides evenly.
        const double vibrato = 1 + 0.025 * std::sin(twoPi * vibratoHz * t) * progress;
        const double f = (fromHz + (toHz - fromHz) * progress) * vibrato;
        phase += twoPi * f / sampleRate;
        // A rounded square: warm, cartoonish, never shrill.
        const double raw = std::tanh(2.2 * std::sin(phase));
        // One-pole low-pass: each sample moves a quarter of the way to the raw value, which
        // softens everything above roughly 1 kHz. The factor is tied to the sample rate.
        smooth += (raw - smooth) * 0.25;
        add(first + i, gain * smooth * envelope(t, length, 0.015, length * 1.5));
    }
}

void Synth::pop(double start, double gain) {
    const long first = toIndex(start);
    const double length = 0.12;
    const long count = toIndex(length);
    double phase = 0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double f = 320 + 700 * std::exp(-t / 0.015);
        phase += twoPi * f / sampleRate;
        add(first + i, gain * std::sin(phase) * envelope(t, length, 0.001, 0.03));
    }
}

void Synth::cheerVoice(double start, double length, double pitch, double gain) {
    const long first = toIndex(start);
    const long count = toIndex(length);
    Resonator f1(850, 160), f2(1750, 220), f3(2900, 300);
    double phase = 0;
    // Drawn once per voice, between 4.5 and 6.5 Hz, so that voices sounding together do not waver
    // in step.
    const double wobble = 4.5 + random() * 2;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double progress = t / length;
        // The pitch climbs 35% during the first third and then holds: 420 Hz ends up around 567
        // Hz, with a 3% waver on top.
        const double f = pitch * (1 + 0.35 * std::min(1.0, progress * 3)) *
                         (1 + 0.03 * std::sin(twoPi * wobble * t));
        // This phase counts cycles, not radians. Keeping only the fraction lets buzz run from -1
        // to 1 as a sawtooth, whose many overtones give the formant filters something to shape.
        phase += f / sampleRate;
        phase -= std::floor(phase);
        const double buzz = 2 * phase - 1;
        const double v = f1.step(buzz) * 1.0 + f2.step(buzz) * 0.7 + f3.step(buzz) * 0.3;
        // Unlike envelope this has no decay, so the voice holds its level between an 80 ms rise
        // and a 350 ms fade.
        const double shape = std::min(1.0, t / 0.08) * std::min(1.0, (length - t) / 0.35);
        add(first + i, gain * 6 * v * shape);
    }
}

void Synth::clap(double start, double gain) {
    const long first = toIndex(start);
    const double length = 0.05;
    const long count = toIndex(length);
    // Each clap gets its own centre between 1400 and 2300 Hz, so a burst of them does not sound
    // like one repeated sample.
    Resonator band(1400 + random() * 900, 1200);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        add(first + i, gain * 4 * band.step(random() * 2 - 1) * envelope(t, length, 0.001, 0.01));
    }
}

void Synth::normalise(double peak) {
    float highest = 0;
    for (float s : samples_)
        highest = std::max(highest, std::fabs(s));
    // A silent buffer has no peak to scale by; leaving here avoids dividing by zero.
    if (highest <= 0)
        return;
    // One factor for all samples keeps the balance between notes, so gains matter only relative to
    // each other: a highest value of 1.6 with peak 0.6 gives 0.375. Quiet buffers are raised in
    // the same way.
    const float factor = static_cast<float>(peak / highest);
    for (float& s : samples_)
        s *= factor;
}
