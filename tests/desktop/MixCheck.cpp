// Looks at a raw recording of the mix (signed 16-bit little-endian stereo, as SDL's disk audio
// driver writes it), prints its figures and checks them:
//   mix_check FILE [--rate HZ] [--peak-below DBFS] [--no-clicks]
//             [--silent FROM TO] [--sounding FROM TO]     (frame ranges, TO excluded)
// A click is a step from one sample to the next that stands alone: far larger than every other
// step around it, as when a sound is cut off mid-wave or starts away from zero. Steps inside
// noise or a high tone have neighbours of their size and are no clicks.
// Exit status: 0 when every check holds, 1 when one fails, 2 for a bad command line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The samples of the channels alternate, so a frame is one sample of each channel and four bytes
// in the file.
constexpr int CHANNELS = 2;
// Dividing by this maps the 16-bit range to -1 up to just below 1: -32768 becomes exactly -1.
constexpr double FULL_SCALE = 32768.0;
// A click must be this large, and this many times larger than any other step this near.
constexpr double CLICK_MIN_STEP = 0.02;
// A step of 0.3 is a click as long as no other step nearby is larger than 0.1.
constexpr double CLICK_RATIO = 3.0;
// Counted in frames and applied both before and after the step, so up to 64 other steps are
// compared.
constexpr long CLICK_NEIGHBOURHOOD = 32;
// Limits the printed list; the printed count still covers all clicks found.
constexpr std::size_t CLICKS_LISTED = 8;

struct Options {
    std::string file;
    double rate = 44100;
    // The figures are printed in any case. This flag and checkClicks decide whether a bad figure
    // makes the run fail.
    bool checkPeak = false;
    double peakBelowDb = 0;
    bool checkClicks = false;
    struct Range {
        long from, to;
        bool silent;
    };
    std::vector<Range> ranges;
};

struct Click {
    long frame;
    int channel;
    double step;
};

using Samples = std::vector<std::int16_t>;

bool readRaw(const std::string& path, Samples& samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // Halving rounds down, so an odd last byte is left out and the loop stays inside bytes.
    samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A plain char may be signed, and a negative low byte would then overwrite the high one.
        // As unsigned values, the bytes FE FF join to 0xFFFE, which is the sample -2.
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return true;
}

double decibels(double level) {
    // Half of full scale gives about -6.02 dB. Silence gives minus infinity, which lies below
    // every finite limit, so a silent recording passes the peak check.
    return level > 0 ? 20 * std::log10(level) : -INFINITY;
}

long frameCount(const Samples& samples) {
    return static_cast<long>(samples.size() / CHANNELS);
}

// There is no bounds check here: the frame must lie from 0 up to but not including frameCount.
double sampleAt(const Samples& samples, long frame, int channel) {
    return samples[static_cast<std::size_t>(frame * CHANNELS + channel)] / FULL_SCALE;
}

// |x[frame] - x[frame - 1]| of one channel; 0 outside the recording.
double stepAt(const Samples& samples, long frame, int channel) {
    // Frame 0 has no predecessor. Returning 0 here also lets isClick look past both ends of the
    // recording, where the absent steps count as still.
    if (frame < 1 || frame >= frameCount(samples)) {
        return 0;
    }
    return std::fabs(sampleAt(samples, frame, channel) - sampleAt(samples, frame - 1, channel));
}

bool isClick(const Samples& samples, long frame, int channel, double step) {
    for (long other = frame - CLICK_NEIGHBOURHOOD; other <= frame + CLICK_NEIGHBOURHOOD; ++other) {
        if (other != frame && stepAt(samples, other, channel) * CLICK_RATIO > step) {
            return false;
        }
    }
    return true;
}

std::vector<Click> findClicks(const Samples& samples) {
    std::vector<Click> clicks;
    for (long frame = 1; frame < frameCount(samples); ++frame) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            const double step = stepAt(samples, frame, channel);
            // The size test comes first, so the search through the neighbours runs just for the
            // few steps that are large enough. Channels are judged apart: a sound cut off in both
            // gives two entries for one frame.
            if (step >= CLICK_MIN_STEP && isClick(samples, frame, channel, step)) {
                clicks.push_back({frame, channel, step});
            }
        }
    }
    return clicks;
}

double peakOf(const Samples& samples, long& peakFrame) {
    double peak = 0;
    peakFrame = 0;
    for (long frame = 0; frame < frameCount(samples); ++frame) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            const double level = std::fabs(sampleAt(samples, frame, channel));
            // The strict comparison keeps the earliest frame when several share the peak. Total
            // silence leaves both peak and frame at 0.
            if (level > peak) {
                peak = level;
                peakFrame = frame;
            }
        }
    }
    return peak;
}

double largestStep(const Samples& samples) {
    double largest = 0;
    for (long frame = 1; frame < frameCount(samples); ++frame) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            largest = std::max(largest, stepAt(samples, frame, channel));
        }
    }
    return largest;
}

// The number of non-zero samples in the frames [from, to), or -1 when they are not all recorded.
long soundingSamples(const Samples& samples, long from, long to) {
    if (from < 0 || to < from || to > frameCount(samples)) {
        return -1;
    }
    // An empty range, with from equal to to, counts 0 and therefore passes as silent.
    long count = 0;
    for (long frame = from; frame < to; ++frame) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            count += samples[static_cast<std::size_t>(frame * CHANNELS + channel)] != 0 ? 1 : 0;
        }
    }
    return count;
}

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    // Refuses text without a number, text with anything after the number such as "12x", and the
    // words "inf" and "nan", which strtod would accept.
    return end != text && *end == '\0' && std::isfinite(value);
}

bool parseFrame(const char* text, long& frame) {
    double value = 0;
    // Going through parseNumber means "1e3" is accepted as frame 1000, while -1 and 1.5 are
    // refused.
    if (!parseNumber(text, value) || value < 0 || value != std::floor(value)) {
        return false;
    }
    frame = static_cast<long>(value);
    return true;
}

// Returns false for any word it does not know. An option that lacks its values fails the hasOne or
// hasTwo test and ends in that same last branch. A value may begin with a minus sign, as in
// "--peak-below -3".
bool parseOptions(int argc, char** argv, Options& options) {
    if (argc < 2) {
        return false;
    }
    options.file = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasOne = i + 1 < argc, hasTwo = i + 2 < argc;
        if (option == "--rate" && hasOne) {
            if (!parseNumber(argv[++i], options.rate) || options.rate <= 0) {
                return false;
            }
        } else if (option == "--peak-below" && hasOne) {
            options.checkPeak = true;
            if (!parseNumber(argv[++i], options.peakBelowDb)) {
                return false;
            }
        } else if (option == "--no-clicks") {
            options.checkClicks = true;
        } else if ((option == "--silent" || option == "--sounding") && hasTwo) {
            Options::Range range{0, 0, option == "--silent"};
            if (!parseFrame(argv[i + 1], range.from) || !parseFrame(argv[i + 2], range.to)) {
                return false;
            }
            // Steps over the two values; the loop's own increment then steps over the option.
            i += 2;
            options.ranges.push_back(range);
        } else {
            return false;
        }
    }
    return true;
}

bool checkPeak(const Samples& samples, const Options& options) {
    long frame = 0;
    const double peak = peakOf(samples, frame);
    std::printf("peak %.2f dBFS (%.4f of full scale) at %.3f s; largest step %.4f\n",
                decibels(peak), peak, static_cast<double>(frame) / options.rate,
                largestStep(samples));
    // A peak exactly at the limit fails, since it has to be below it.
    if (options.checkPeak && decibels(peak) >= options.peakBelowDb) {
        std::printf("FAIL: the peak is not below %.2f dBFS\n", options.peakBelowDb);
        return false;
    }
    return true;
}

bool checkClicks(const Samples& samples, const Options& options) {
    const std::vector<Click> clicks = findClicks(samples);
    std::printf("clicks: %zu\n", clicks.size());
    for (std::size_t i = 0; i < clicks.size() && i < CLICKS_LISTED; ++i) {
        std::printf("  at %.4f s (frame %ld, channel %d): a step of %.4f\n",
                    static_cast<double>(clicks[i].frame) / options.rate, clicks[i].frame,
                    clicks[i].channel, clicks[i].step);
    }
    if (options.checkClicks && !clicks.empty()) {
        std::printf("FAIL: the mix clicks\n");
        return false;
    }
    return true;
}

bool checkRange(const Samples& samples, const Options::Range& range, const Options& options) {
    const long sounding = soundingSamples(samples, range.from, range.to);
    std::printf("frames %ld to %ld (%.3f to %.3f s): %ld non-zero samples\n", range.from, range.to,
                static_cast<double>(range.from) / options.rate,
                static_cast<double>(range.to) / options.rate, sounding);
    // The -1 must be handled before the comparison below, which would otherwise take it for sound.
    if (sounding < 0) {
        std::printf("FAIL: the recording has only %ld frames\n", frameCount(samples));
        return false;
    }
    // Fails when expectation and finding differ: a silent range with 5 non-zero samples fails, and
    // so does a sounding range with none. A single non-zero sample is enough to count as sound.
    if (range.silent != (sounding == 0)) {
        std::printf("FAIL: expected %s there\n", range.silent ? "silence" : "sound");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: mix_check FILE [--rate HZ] [--peak-below DBFS] [--no-clicks] "
                             "[--silent FROM TO] [--sounding FROM TO]\n");
        return 2;
    }
    Samples samples;
    // An empty recording is refused here with status 2, so an empty file cannot pass as a silent
    // mix.
    if (!readRaw(options.file, samples) || samples.empty()) {
        std::fprintf(stderr, "mix_check: cannot read a recording from %s\n", options.file.c_str());
        return 2;
    }
    std::printf("%s: %.3f s\n", options.file.c_str(),
                static_cast<double>(frameCount(samples)) / options.rate);
    bool ok = checkPeak(samples, options);
    // The check stands left of && so that it runs and prints its figures even when an earlier one
    // failed. The other order would skip it.
    ok = checkClicks(samples, options) && ok;
    for (const Options::Range& range : options.ranges) {
        ok = checkRange(samples, range, options) && ok;
    }
    return ok ? 0 : 1;
}
