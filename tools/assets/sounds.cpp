// Sound effects and music, synthesised from sine partials and filtered noise. Impacts are a
// click (the contact) plus a few inharmonic partials that ring and die away (the body).
#include <algorithm>
#include <cmath>
#include <string>

#include "asset_set.h"
#include "noise.h"
#include "wav.h"

namespace assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

Sound blank(int rate, double seconds) {
    return {rate, std::vector<double>(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0)};
}

// A note's loudness over time: a raised-cosine attack, an exponential decay (none when
// `decay` is 0) and a raised-cosine release over the last `release` seconds, so no note clicks.
struct Envelope {
    double attack = 0.002;
    double decay = 0.0;
    double release = 0.005;

    double at(double t, double length) const {
        double e = 1.0;
        if (t < attack) e *= 0.5 - 0.5 * std::cos(kPi * t / attack);
        if (decay > 0.0) e *= std::exp(-t / decay);
        const double left = length - t;
        if (left < release) e *= 0.5 - 0.5 * std::cos(kPi * std::max(left, 0.0) / release);
        return e;
    }
};

struct Tone {
    double start = 0.0;    // s
    double length = 0.1;   // s
    double freq = 440.0;   // Hz at the start
    double freqEnd = 0.0;  // Hz at the end, gliding exponentially; 0 keeps the pitch
    double amp = 0.5;
    Envelope env;
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;  // share of the frequency
};

// Adds into the buffer; with `wrap` the tail past the end comes back at the start, which makes
// a buffer that loops without a seam.
void add(Sound& s, long i, double v, bool wrap) {
    const long n = static_cast<long>(s.samples.size());
    if (wrap) i = ((i % n) + n) % n;
    if (i >= 0 && i < n) s.samples[static_cast<std::size_t>(i)] += v;
}

void addTone(Sound& s, const Tone& t, bool wrap = false) {
    const long first = std::lround(t.start * s.rate);
    const long count = std::lround(t.length * s.rate);
    const double glide = t.freqEnd > 0.0 ? std::log(t.freqEnd / t.freq) : 0.0;
    double phase = 0.0;
    for (long k = 0; k < count; ++k) {
        const double time = double(k) / s.rate;
        double f = t.freq * std::exp(glide * time / t.length);
        if (t.vibratoHz > 0.0) f *= 1.0 + t.vibratoDepth * std::sin(2.0 * kPi * t.vibratoHz * time);
        add(s, first + k, t.amp * t.env.at(time, t.length) * std::sin(phase), wrap);
        phase += 2.0 * kPi * f / s.rate;
        if (phase > 2.0 * kPi) phase -= 2.0 * kPi;
    }
}

// A burst of white noise through one-pole low- and high-pass filters (0 Hz: filter off).
struct Burst {
    double start = 0.0, length = 0.01, amp = 0.5;
    Envelope env;
    double lowpass = 0.0, highpass = 0.0;
};

void addNoise(Sound& s, const Burst& b, Rng& rng, bool wrap = false) {
    const long first = std::lround(b.start * s.rate);
    const long count = std::lround(b.length * s.rate);
    auto coeff = [&](double hz) {
        return hz > 0.0 ? 1.0 - std::exp(-2.0 * kPi * hz / s.rate) : 1.0;
    };
    const double lp = coeff(b.lowpass), hp = coeff(b.highpass);
    double low = 0.0, slow = 0.0;
    for (long k = 0; k < count; ++k) {
        low += lp * (rng.signedUnit() - low);
        double v = low;
        if (b.highpass > 0.0) {
            slow += hp * (v - slow);
            v -= slow;
        }
        add(s, first + k, b.amp * b.env.at(double(k) / s.rate, b.length) * v, wrap);
    }
}

// Scales so the loudest sample reaches `peak`; every clip then sits at a known level.
void normalize(Sound& s, double peak) {
    double m = 0.0;
    for (double v : s.samples) m = std::max(m, std::abs(v));
    if (m > 0.0) {
        for (double& v : s.samples) v *= peak / m;
    }
}

// Fades the last `seconds` to silence, for clips whose tail was changed after synthesis.
void fadeOut(Sound& s, double seconds) {
    const std::size_t n = std::min(s.samples.size(), static_cast<std::size_t>(seconds * s.rate));
    for (std::size_t k = 0; k < n; ++k) {
        s.samples[s.samples.size() - 1 - k] *= 0.5 - 0.5 * std::cos(kPi * double(k) / n);
    }
}

// An impact: contact click plus ringing partials {freq, freqEnd, amp, decay}.
struct Partial {
    double freq, freqEnd, amp, decay;
};

Sound impact(int rate, double seconds, const Burst& click, std::initializer_list<Partial> partials,
             double attack, std::uint64_t seed) {
    Sound s = blank(rate, seconds);
    Rng rng(seed);
    addNoise(s, click, rng);
    for (const Partial& p : partials) {
        addTone(s, {.start = 0.0,
                    .length = seconds,
                    .freq = p.freq,
                    .freqEnd = p.freqEnd,
                    .amp = p.amp,
                    .env = {attack, p.decay, 0.004}});
    }
    return s;
}

Sound ballTable() {
    Burst click{.length = 0.004, .amp = 0.9, .env = {0.0001, 0.0006, 0.001}, .highpass = 1500};
    Sound s = impact(44100, 0.060, click,
                     {{2950, 2850, 0.55, 0.012},
                      {3720, 3650, 0.30, 0.008},
                      {2200, 2180, 0.22, 0.016},
                      {5150, 5100, 0.12, 0.004}},
                     0.0003, 11);
    normalize(s, 0.8);
    return s;
}

Sound ballRacket() {
    Burst click{.length = 0.006,
                .amp = 0.8,
                .env = {0.0002, 0.0012, 0.002},
                .lowpass = 6000,
                .highpass = 400};
    Sound s = impact(44100, 0.090, click,
                     {{1150, 880, 0.60, 0.020},
                      {1720, 1500, 0.30, 0.012},
                      {640, 620, 0.35, 0.028},
                      {210, 200, 0.20, 0.030}},
                     0.0005, 12);
    normalize(s, 0.85);
    return s;
}

Sound racketSoft() {
    Burst click{.length = 0.010, .amp = 0.4, .env = {0.001, 0.004, 0.003}, .lowpass = 2500};
    Sound s = impact(44100, 0.110, click,
                     {{820, 700, 0.50, 0.025}, {1260, 1220, 0.20, 0.015}, {330, 320, 0.25, 0.035}},
                     0.002, 13);
    normalize(s, 0.5);
    return s;
}

Sound hit() {
    Burst click{.length = 0.005, .amp = 0.9, .env = {0.0001, 0.002, 0.002}, .highpass = 800};
    Sound s = impact(44100, 0.120, click,
                     {{1900, 1600, 0.50, 0.018},
                      {2650, 2600, 0.25, 0.010},
                      {950, 930, 0.30, 0.030},
                      {160, 110, 0.25, 0.040}},
                     0.0005, 14);
    normalize(s, 0.85);
    return s;
}

Sound groundHit() {
    Burst click{.length = 0.008, .amp = 0.6, .env = {0.0003, 0.003, 0.003}, .lowpass = 1800};
    Sound s = impact(44100, 0.140, click,
                     {{520, 460, 0.50, 0.020}, {880, 860, 0.25, 0.012}, {150, 140, 0.30, 0.030}},
                     0.0008, 15);
    // A faint echo from the hall's floor and walls.
    const std::size_t delay = 44100 * 35 / 1000;
    for (std::size_t i = s.samples.size(); i-- > delay;)
        s.samples[i] += 0.25 * s.samples[i - delay];
    fadeOut(s, 0.005);
    normalize(s, 0.7);
    return s;
}

Sound click() {
    Burst b{.length = 0.004, .amp = 0.7, .env = {0.0001, 0.0008, 0.001}, .highpass = 2000};
    Sound s =
        impact(44100, 0.030, b, {{1800, 1750, 0.40, 0.004}, {3600, 3550, 0.15, 0.002}}, 0.0002, 16);
    normalize(s, 0.55);
    return s;
}

// One beep at the start of exactly one second, so playing it looped ticks once a second.
Sound countdown() {
    Sound s = blank(22050, 1.0);
    const Envelope env{0.003, 0.06, 0.02};
    addTone(s, {.length = 0.16, .freq = 1000, .amp = 0.6, .env = env});
    addTone(s, {.length = 0.16, .freq = 2000, .amp = 0.15, .env = {0.003, 0.04, 0.02}});
    addTone(s, {.length = 0.16, .freq = 3000, .amp = 0.05, .env = {0.003, 0.03, 0.02}});
    normalize(s, 0.6);
    return s;
}

// A bell-like note: fundamental and two quicker-fading harmonics.
void bell(Sound& s, double start, double length, double freq, double amp, double decay) {
    addTone(
        s,
        {.start = start, .length = length, .freq = freq, .amp = amp, .env = {0.004, decay, 0.08}});
    addTone(s, {.start = start,
                .length = length,
                .freq = freq * 2,
                .amp = amp * 0.35,
                .env = {0.004, decay * 0.5, 0.08}});
    addTone(s, {.start = start,
                .length = length,
                .freq = freq * 3,
                .amp = amp * 0.12,
                .env = {0.004, decay * 0.3, 0.08}});
}

// The referee's call after a point: two short falling notes, soft enough to sit under the play.
Sound pointCall() {
    Sound s = blank(22050, 0.5);
    bell(s, 0.0, 0.25, 880.0, 0.4, 0.10);   // A5
    bell(s, 0.12, 0.38, 659.26, 0.4, 0.14);  // E5
    normalize(s, 0.5);
    return s;
}

Sound levelComplete() {
    Sound s = blank(22050, 1.5);
    const double notes[] = {523.25, 659.26, 783.99, 1046.50};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) bell(s, 0.11 * i, 1.5 - 0.11 * i, notes[i], 0.45, 0.22);
    for (double f : notes) bell(s, 0.50, 1.0, f, 0.22, 0.45);  // the closing chord
    addTone(s, {.start = 0.50,
                .length = 1.0,
                .freq = 2093.0,
                .amp = 0.06,
                .env = {0.05, 0.35, 0.1},
                .vibratoHz = 6,
                .vibratoDepth = 0.004});
    normalize(s, 0.75);
    return s;
}

// A soft square-ish voice (odd harmonics), sagging down a semitone at a time.
void sadNote(Sound& s, double start, double length, double freq, double freqEnd, double vibrato) {
    const Envelope env{0.02, 0.8, 0.06};
    const double harmonics[][2] = {{1, 0.5}, {3, 0.14}, {5, 0.05}};
    for (const auto& h : harmonics) {
        addTone(s, {.start = start,
                    .length = length,
                    .freq = freq * h[0],
                    .freqEnd = (freqEnd > 0 ? freqEnd : freq) * h[0],
                    .amp = h[1],
                    .env = env,
                    .vibratoHz = vibrato > 0 ? 5.0 : 0.0,
                    .vibratoDepth = vibrato});
    }
}

Sound levelFailed() {
    Sound s = blank(22050, 1.5);
    sadNote(s, 0.00, 0.30, 392.00, 0, 0);           // G4
    sadNote(s, 0.30, 0.30, 369.99, 0, 0);           // F#4
    sadNote(s, 0.60, 0.30, 349.23, 0, 0);           // F4
    sadNote(s, 0.90, 0.60, 329.63, 311.13, 0.012);  // E4 sinking to D#4
    normalize(s, 0.55);
    return s;
}

// Background loop: 8 bars at 120 beats a minute (16 s), A minor – F – C – G twice, with a soft
// pad, bass, a plucked arpeggio that climbs an octave the second time round, and a light beat.
Sound music() {
    constexpr int kRate = 22050;
    constexpr double kBeat = 0.5;
    Sound s = blank(kRate, 16.0);
    Rng rng(17);
    struct Chord {
        double bass;
        double pad[3];
    };
    const Chord chords[] = {
        {110.00, {220.00, 261.63, 329.63}},  // Am
        {87.31, {220.00, 261.63, 349.23}},   // F
        {130.81, {196.00, 261.63, 329.63}},  // C
        {98.00, {196.00, 246.94, 293.66}},   // G
    };
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& ch = chords[bar % 4];
        const double t0 = bar * 4 * kBeat;
        for (double f : ch.pad) {
            for (double cents : {-7.0, 0.0, 7.0}) {
                addTone(s,
                        {.start = t0,
                         .length = 4 * kBeat + 0.5,
                         .freq = f * std::exp2(cents / 1200.0),
                         .amp = 0.05,
                         .env = {0.35, 0.0, 0.5}},
                        true);
            }
            addTone(s,
                    {.start = t0,
                     .length = 4 * kBeat + 0.5,
                     .freq = f * 2,
                     .amp = 0.015,
                     .env = {0.5, 0.0, 0.5}},
                    true);
        }
        for (double beat : {0.0, 1.5, 2.0, 3.5}) {
            const double len = beat == 3.5 ? 0.25 : 0.45;
            addTone(s,
                    {.start = t0 + beat * kBeat,
                     .length = len,
                     .freq = ch.bass,
                     .amp = 0.32,
                     .env = {0.005, 0.25, 0.05}},
                    true);
            addTone(s,
                    {.start = t0 + beat * kBeat,
                     .length = len,
                     .freq = ch.bass * 2,
                     .amp = 0.10,
                     .env = {0.005, 0.15, 0.05}},
                    true);
        }
        const bool high = bar >= 4;
        for (int step = 0; step < 8; ++step) {
            if (!high && step % 2 == 1) continue;  // quarter notes first, eighths later
            const double f = ch.pad[arp[step]] * (high ? 4.0 : 2.0);
            const double start = t0 + step * kBeat / 2;
            addTone(s,
                    {.start = start,
                     .length = 0.3,
                     .freq = f,
                     .amp = high ? 0.07 : 0.09,
                     .env = {0.002, 0.12, 0.05}},
                    true);
            addTone(s,
                    {.start = start,
                     .length = 0.3,
                     .freq = f * 3,
                     .amp = 0.012,
                     .env = {0.002, 0.05, 0.05}},
                    true);
        }
        for (int beat = 0; beat < 4; ++beat) {
            const double t = t0 + beat * kBeat;
            if (beat % 2 == 0) {
                addTone(s,
                        {.start = t,
                         .length = 0.2,
                         .freq = 150,
                         .freqEnd = 48,
                         .amp = 0.45,
                         .env = {0.001, 0.09, 0.03}},
                        true);
            } else {
                addNoise(s,
                         {.start = t,
                          .length = 0.15,
                          .amp = 0.16,
                          .env = {0.001, 0.05, 0.03},
                          .lowpass = 5000,
                          .highpass = 900},
                         rng, true);
                addTone(s,
                        {.start = t,
                         .length = 0.12,
                         .freq = 190,
                         .amp = 0.07,
                         .env = {0.001, 0.04, 0.02}},
                        true);
            }
            addNoise(s,
                     {.start = t + kBeat / 2,
                      .length = 0.05,
                      .amp = 0.07,
                      .env = {0.0005, 0.015, 0.01},
                      .highpass = 6000},
                     rng, true);
        }
        if (bar == 7) {  // a little hat run leads back to the top of the loop
            for (int i = 0; i < 4; ++i) {
                addNoise(s,
                         {.start = t0 + 3 * kBeat + i * kBeat / 4,
                          .length = 0.04,
                          .amp = 0.05,
                          .env = {0.0005, 0.012, 0.01},
                          .highpass = 6000},
                         rng, true);
            }
        }
    }
    normalize(s, 0.75);
    return s;
}

}  // namespace

std::vector<AssetFile> makeSounds() {
    const std::pair<const char*, Sound (*)()> clips[] = {
        {"sounds/ball_table.wav", ballTable},     {"sounds/ball_racket.wav", ballRacket},
        {"sounds/racket.wav", racketSoft},        {"sounds/hit.wav", hit},
        {"sounds/ground_hit.wav", groundHit},     {"sounds/click.wav", click},
        {"sounds/countdown.wav", countdown},      {"sounds/level_complete.wav", levelComplete},
        {"sounds/level_failed.wav", levelFailed}, {"sounds/music.wav", music},
        {"sounds/call.wav", pointCall},
    };
    std::vector<AssetFile> files;
    for (const auto& [path, make] : clips) files.push_back({path, encodeWav(make())});
    return files;
}

}  // namespace assets
