// SPDX-License-Identifier: GPL-3.0-or-later
// soundgen: synthesises the seven stored sound effects as 8-bit mono RIFF WAVE files.
//
// Usage: soundgen OUTPUT_FOLDER   (the committed files live in src/assets)
//
// The output is the same bytes on every run and every machine: only + - * / and floor are
// used on doubles (sine and exp are our own series, noise is an integer generator), so no
// libm difference can move a sample.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(2 pi x), by folding into a quarter wave and a Taylor series (error below 1e-9).
double sin2pi(double x)
{
    double r = x - std::floor(x);  // [0, 1)
    double sign = 1.0;
    if (r >= 0.5) {
        r -= 0.5;
        sign = -1.0;
    }
    if (r > 0.25) r = 0.5 - r;
    const double a = 2.0 * kPi * r;  // [0, pi/2]
    const double a2 = a * a;
    double term = a, sum = a;
    for (int n = 1; n <= 8; ++n) {
        term = -term * a2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sign * sum;
}

double cos2pi(double x) { return sin2pi(x + 0.25); }

// e^x for x <= 0 (envelopes), by scaling down, a short series, and squaring back up.
double expNeg(double x)
{
    double y = x / 1024.0;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 6; ++n) {
        term = term * y / double(n);
        sum += term;
    }
    for (int i = 0; i < 10; ++i) sum *= sum;
    return sum;
}

// A tone colour: amplitudes of the harmonics 1, 2, 3, ...
using Timbre = std::vector<double>;

struct Note {
    double start = 0, duration = 0;  // seconds
    double frequency = 0, amplitude = 1;
    const Timbre* timbre = nullptr;
    double attack = 0.005;  // raised-cosine rise
    double decay = 0;       // exponential time constant; 0 holds the level
    double release = 0.02;  // raised-cosine fall at the end of the note
    double glideFrom = 1;   // pitch ratio at the start, gliding to 1 over glideTime
    double glideTime = 0;
    double fallTo = 1;  // pitch ratio reached at the end, from fallStart on
    double fallStart = 0;
    double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;
};

class Sound {
public:
    Sound(int rate, int length) : rate_(rate), mix_(size_t(length), 0.0) {}

    void add(const Note& n)
    {
        const double limit = 0.45 * rate_;  // harmonics above this would alias
        const long first = long(n.start * rate_ + 0.5);
        const long count = long(n.duration * rate_ + 0.5);
        double phase = 0;
        for (long i = 0; i < count; ++i) {
            const long at = first + i;
            if (at < 0 || at >= long(mix_.size())) continue;
            const double t = double(i) / rate_;
            double pitch = 1.0;
            if (n.glideTime > 0 && t < n.glideTime) pitch = n.glideFrom + (1.0 - n.glideFrom) * t / n.glideTime;
            if (n.fallTo != 1.0 && t > n.fallStart)
                pitch *= 1.0 + (n.fallTo - 1.0) * (t - n.fallStart) / (n.duration - n.fallStart);
            if (n.vibratoDepth > 0 && t > n.vibratoDelay) {
                const double fadeIn = std::min(1.0, (t - n.vibratoDelay) / 0.15);
                pitch *= 1.0 + n.vibratoDepth * fadeIn * sin2pi(n.vibratoRate * (t - n.vibratoDelay));
            }
            const double f = n.frequency * pitch;
            double wave = 0;
            for (size_t k = 0; k < n.timbre->size(); ++k) {
                const double harmonic = double(k + 1);
                if (f * harmonic >= limit) break;
                wave += (*n.timbre)[k] * sin2pi(phase * harmonic);
            }
            phase += f / rate_;
            phase -= std::floor(phase);

            double level = 1.0;
            if (t < n.attack) level = 0.5 - 0.5 * cos2pi(0.5 * t / n.attack);
            if (n.decay > 0) level *= expNeg(-t / n.decay);
            const double left = n.duration - t;
            if (left < n.release) level *= 0.5 - 0.5 * cos2pi(0.5 * left / n.release);
            mix_[size_t(at)] += n.amplitude * level * wave;
        }
    }

    // Pink-ish noise burst (an integer generator, one-pole smoothed), for clicks.
    void addNoise(double start, double duration, double amplitude, double smoothing)
    {
        uint32_t state = 0x12345678u;
        double low = 0;
        const long first = long(start * rate_ + 0.5);
        const long count = long(duration * rate_ + 0.5);
        for (long i = 0; i < count && first + i < long(mix_.size()); ++i) {
            state = state * 1664525u + 1013904223u;
            const double white = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
            low += (white - low) * smoothing;
            const double t = double(i) / count;
            const double level = 0.5 - 0.5 * cos2pi(t);  // up and down: no edges
            mix_[size_t(first + i)] += amplitude * level * low;
        }
    }

    // Fades both ends to silence, scales to the given peak and quantises to unsigned 8 bits.
    std::vector<uint8_t> render(double peak, double fadeIn, double fadeOut) const
    {
        std::vector<double> x = mix_;
        const size_t n = x.size();
        const size_t in = size_t(fadeIn * rate_), out = size_t(fadeOut * rate_);
        for (size_t i = 0; i < in && i < n; ++i) x[i] *= 0.5 - 0.5 * cos2pi(0.5 * double(i) / double(in));
        for (size_t i = 0; i < out && i < n; ++i) x[n - 1 - i] *= 0.5 - 0.5 * cos2pi(0.5 * double(i) / double(out));
        double top = 0;
        for (double v : x) top = std::max(top, std::fabs(v));
        const double scale = top > 0 ? peak * 127.0 / top : 0.0;
        std::vector<uint8_t> samples(n);
        for (size_t i = 0; i < n; ++i) {
            const double v = std::floor(x[i] * scale + 0.5);
            samples[i] = uint8_t(128 + std::max(-127.0, std::min(127.0, v)));
        }
        return samples;
    }

    int rate() const { return rate_; }

private:
    int rate_;
    std::vector<double> mix_;
};

// Equal-tempered pitches, A4 = 440 Hz.
namespace hz {
constexpr double F2 = 87.307, G2 = 97.999, C3 = 130.813, G3 = 195.998;
constexpr double C4 = 261.626, E4 = 329.628, F4 = 349.228, Fs4 = 369.994, G4 = 391.995;
constexpr double C5 = 523.251, E5 = 659.255, G5 = 783.991, A5 = 880.000, B5 = 987.767;
constexpr double C6 = 1046.502, D6 = 1174.659, E6 = 1318.510, G6 = 1567.982, A6 = 1760.000;
constexpr double E7 = 2637.020;
}  // namespace hz

const Timbre bright = {1.0, 0.32, 0.45, 0.12, 0.26, 0.06, 0.14, 0.03, 0.07};  // square-ish
const Timbre soft = {1.0, 0.0, 0.11, 0.0, 0.04};                              // triangle-ish
const Timbre pure = {1.0, 0.18};
const Timbre bell = {1.0, 0.22, 0.09, 0.0, 0.03};
const Timbre brass = {1.0, 0.72, 0.52, 0.38, 0.27, 0.19, 0.13, 0.09, 0.06, 0.04};
const Timbre mellow = {1.0, 0.5, 0.28, 0.16, 0.09, 0.05, 0.03};

Timbre sawTimbre(int harmonics)
{
    Timbre t;
    double roll = 1.0;
    for (int k = 1; k <= harmonics; ++k) {
        t.push_back(roll / k);
        roll *= 0.96;
    }
    return t;
}

// A bright two-bar jingle in C major, ending on a held chord.
std::vector<uint8_t> title()
{
    Sound s(11025, 27386);
    const double e = 0.13;  // one eighth
    const double melody[] = {hz::C5, hz::E5, hz::G5, hz::C6, hz::E6, hz::D6,
                             hz::C6, hz::G5, hz::A5, hz::B5, hz::C6, hz::D6};
    for (int i = 0; i < 12; ++i)
        s.add({.start = i * e,
               .duration = e * 0.95,
               .frequency = melody[i],
               .amplitude = 0.55,
               .timbre = &bright,
               .attack = 0.004,
               .decay = 0.25,
               .release = 0.02});
    const double chord[] = {hz::C5, hz::E5, hz::G5, hz::C6, hz::E6};
    for (double f : chord)
        s.add({.start = 12 * e,
               .duration = 2.484 - 12 * e,
               .frequency = f,
               .amplitude = 0.3,
               .timbre = &bright,
               .attack = 0.006,
               .decay = 0.55,
               .release = 0.2,
               .vibratoRate = 5.5,
               .vibratoDepth = 0.003,
               .vibratoDelay = 0.2});
    const struct {
        double at, length, f;
    } bass[] = {{0, 4 * e, hz::C3},
                {4 * e, 4 * e, hz::G2},
                {8 * e, 2 * e, hz::F2},
                {10 * e, 2 * e, hz::G2},
                {12 * e, 2.484 - 12 * e, hz::C3}};
    for (const auto& b : bass)
        s.add({.start = b.at,
               .duration = b.length * 0.97,
               .frequency = b.f,
               .amplitude = 0.45,
               .timbre = &soft,
               .attack = 0.008,
               .decay = 0.6,
               .release = 0.04});
    return s.render(0.85, 0.003, 0.05);
}

// A soft blip with a quiet echo: a menu command was taken.
std::vector<uint8_t> push()
{
    Sound s(11025, 4581);
    for (const auto& [at, level] : {std::pair{0.0, 1.0}, std::pair{0.12, 0.3}})
        s.add({.start = at,
               .duration = 0.2,
               .frequency = hz::A5,
               .amplitude = level,
               .timbre = &pure,
               .attack = 0.002,
               .decay = 0.045,
               .release = 0.03,
               .glideFrom = 1.35,
               .glideTime = 0.03});
    s.addNoise(0.0, 0.006, 0.25, 0.5);
    return s.render(0.55, 0.001, 0.02);
}

// A short bell-like blip, high and light: a right letter.
std::vector<uint8_t> type()
{
    Sound s(22050, 6186);
    s.add({.start = 0,
           .duration = 0.2805,
           .frequency = hz::A6,
           .amplitude = 1.0,
           .timbre = &bell,
           .attack = 0.002,
           .decay = 0.05,
           .release = 0.05,
           .glideFrom = 0.94,
           .glideTime = 0.012});
    return s.render(0.7, 0.001, 0.01);
}

// A very short metallic ping: the ball hits a letter.
std::vector<uint8_t> hit()
{
    Sound s(22050, 1160);
    const Timbre partial = {1.0};
    s.add({.start = 0,
           .duration = 0.0526,
           .frequency = hz::E7,
           .amplitude = 1.0,
           .timbre = &partial,
           .attack = 0.001,
           .decay = 0.016,
           .release = 0.01});
    s.add({.start = 0,
           .duration = 0.0526,
           .frequency = hz::E7 * 2.76,
           .amplitude = 0.3,
           .timbre = &partial,
           .attack = 0.001,
           .decay = 0.008,
           .release = 0.01});
    return s.render(0.8, 0.0005, 0.005);
}

// A low, rough buzz that sags in pitch: a wrong key.
std::vector<uint8_t> lose()
{
    Sound s(11025, 3418);
    static const Timbre saw = sawTimbre(60);
    for (const double f : {hz::G2, hz::G2 * 1.0595})  // a semitone apart: it beats and grates
        s.add({.start = 0,
               .duration = 0.31,
               .frequency = f,
               .amplitude = 0.5,
               .timbre = &saw,
               .attack = 0.006,
               .decay = 0.5,
               .release = 0.06,
               .fallTo = 0.92,
               .fallStart = 0.05});
    return s.render(0.6, 0.002, 0.01);
}

// A brass fanfare in C major, ta-ta-ta taa ta taaaa: a new best.
std::vector<uint8_t> best()
{
    Sound s(11025, 23694);
    const double end = 2.149;
    const struct {
        double at, length;
        std::vector<double> chord;
    } steps[] = {
        {0.00, 0.10, {hz::G4, hz::E4}}, {0.12, 0.10, {hz::G4, hz::E4}},
        {0.24, 0.10, {hz::G4, hz::E4}}, {0.36, 0.40, {hz::C5, hz::G4, hz::E4}},
        {0.80, 0.14, {hz::E5, hz::C5}}, {0.96, end - 0.96, {hz::G5, hz::E5, hz::C5, hz::C4}},
    };
    for (const auto& step : steps) {
        const bool held = step.length > 0.5;
        for (size_t v = 0; v < step.chord.size(); ++v)
            s.add({.start = step.at,
                   .duration = step.length,
                   .frequency = step.chord[v],
                   .amplitude = v == 0 ? 0.5 : 0.3,
                   .timbre = &brass,
                   .attack = 0.018,
                   .decay = held ? 1.4 : 0.5,
                   .release = held ? 0.35 : 0.03,
                   .vibratoRate = held ? 5.5 : 0,
                   .vibratoDepth = held ? 0.005 : 0,
                   .vibratoDelay = 0.25});
    }
    s.add({.start = 0.96,
           .duration = end - 0.96,
           .frequency = hz::C3,
           .amplitude = 0.3,
           .timbre = &soft,
           .attack = 0.02,
           .decay = 1.0,
           .release = 0.35});
    return s.render(0.85, 0.003, 0.05);
}

// Four notes falling by semitones, the last one long, wavering and sagging: no new best.
std::vector<uint8_t> wrong()
{
    Sound s(22050, 37910);
    const double falls[] = {hz::G4, hz::Fs4, hz::F4};
    for (int i = 0; i < 3; ++i)
        s.add({.start = i * 0.34,
               .duration = 0.31,
               .frequency = falls[i],
               .amplitude = 0.8,
               .timbre = &mellow,
               .attack = 0.03,
               .decay = 0.35,
               .release = 0.06,
               .glideFrom = 1.02,
               .glideTime = 0.05});
    s.add({.start = 1.02,
           .duration = 0.69,
           .frequency = hz::E4,
           .amplitude = 0.8,
           .timbre = &mellow,
           .attack = 0.03,
           .decay = 0.6,
           .release = 0.25,
           .glideFrom = 1.02,
           .glideTime = 0.05,
           .fallTo = 0.95,
           .fallStart = 0.35,
           .vibratoRate = 6.0,
           .vibratoDepth = 0.012,
           .vibratoDelay = 0.12});
    s.add({.start = 0,
           .duration = 1.71,
           .frequency = hz::C3,
           .amplitude = 0.15,
           .timbre = &soft,
           .attack = 0.05,
           .decay = 1.2,
           .release = 0.3});
    return s.render(0.7, 0.003, 0.03);
}

void put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// RIFF WAVE, 8-bit unsigned mono PCM, then the one zero byte that follows each stored sound.
std::string waveFile(int rate, const std::vector<uint8_t>& samples)
{
    const uint32_t size = uint32_t(samples.size());
    const uint32_t pad = size & 1u;
    std::string out = "RIFF";
    put32(out, 4 + (8 + 16) + (8 + size + pad));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate));  // bytes per second: one byte per sample
    put16(out, 1);               // block size
    put16(out, 8);               // bits per sample
    out += "data";
    put32(out, size);
    out.append(samples.begin(), samples.end());
    if (pad) out += '\0';
    out += '\0';
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_FOLDER\n");
        return 2;
    }
    const struct {
        const char* name;
        int rate;
        std::vector<uint8_t> (*make)();
    } sounds[] = {
        {"Title", 11025, title}, {"Push", 11025, push}, {"Type", 22050, type},   {"Hit", 22050, hit},
        {"Lose", 11025, lose},   {"Best", 11025, best}, {"Wrong", 22050, wrong},
    };
    for (const auto& sound : sounds) {
        const std::string path = std::string(argv[1]) + "/" + sound.name + ".wav";
        std::ofstream file(path, std::ios::binary);
        file << waveFile(sound.rate, sound.make());
        if (!file.flush()) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
