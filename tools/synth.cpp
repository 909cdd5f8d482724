// synth: makes every sound of the game from code, so no recorded or borrowed
// audio ships with it. Effects are mono; the two music tracks are stereo loops
// whose last sample runs straight into their first. All at 44.1 kHz, 16 bit.
//
//   synth [DIR]          write all clips into DIR (default assets/sounds)
//   synth --check [DIR]  verify edges, peaks, lengths and loop joins in DIR
//   synth --check-decoded DIR  the same for clips decoded back from a lossy
//                        codec, whose peaks may overshoot a little
//
// Output is deterministic: every clip draws from its own seeded generator, so
// changing one sound never changes another and reruns are byte-identical.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kEffectPeakDb = -3;
constexpr double kMusicPeakDb = -6;

using Buf = std::vector<double>;

// ================================================================ basics

// xorshift64*: tiny, and the same sequence everywhere (the standard
// distributions are implementation-defined, which would break byte-identical
// output across toolchains).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint64_t next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double noise() { return range(-1, 1); }

 private:
  uint64_t s_;
};

size_t samples(double sec) { return sec <= 0 ? 0 : static_cast<size_t>(std::lround(sec * kRate)); }
double timeOf(size_t i) { return static_cast<double>(i) / kRate; }
double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
double gainToDb(double g) { return g > 0 ? 20.0 * std::log10(g) : -200.0; }

// Taus until an exponential decay is out of hearing (-48 dB).
constexpr double kRing = 5.5;

// Raised-cosine fades; the first and last samples come out exactly zero.
void fadeEdges(Buf& b, double inSec, double outSec) {
  const size_t nIn = std::min(samples(inSec), b.size()), nOut = std::min(samples(outSec), b.size());
  for (size_t i = 0; i < nIn; ++i) b[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / nIn);
  for (size_t j = 0; j < nOut; ++j) b[b.size() - 1 - j] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(j) / nOut);
}

// Samples f(t) for `sec` seconds. The last few milliseconds are faded so that a
// part cut off while still sounding cannot click inside a larger mix.
template <class F>
Buf render(double sec, F&& f) {
  Buf b(samples(sec));
  for (size_t i = 0; i < b.size(); ++i) b[i] = f(timeOf(i));
  fadeEdges(b, 0, 0.003);
  return b;
}

// Adds `src` into `dst` at `atSec`, growing `dst` as needed.
void mix(Buf& dst, const Buf& src, double atSec = 0, double gain = 1) {
  const size_t o = samples(atSec);
  if (dst.size() < o + src.size()) dst.resize(o + src.size(), 0.0);
  for (size_t i = 0; i < src.size(); ++i) dst[o + i] += gain * src[i];
}

double peakOf(const Buf& b) {
  double p = 0;
  for (double x : b) p = std::max(p, std::abs(x));
  return p;
}

// Scales to a given peak, so mix gains mean the same whatever the source.
Buf peakTo(Buf b, double level) {
  const double p = peakOf(b);
  if (p > 0)
    for (double& x : b) x *= level / p;
  return b;
}

// Soft clipping: rounds off peaks and adds harmonics that small speakers can
// reproduce when the fundamental is too low for them.
void saturate(Buf& b, double drive) {
  const double norm = std::tanh(drive);
  for (double& x : b) x = std::tanh(drive * x) / norm;
}

// ================================================================ oscillators

double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Phase accumulator; the frequency may change every sample (sweeps, vibrato).
// Saw and square are band-limited so high notes do not alias into hiss.
struct Osc {
  double phase = 0;  // in cycles
  double advance(double hz) {
    const double p = phase;
    phase += hz / kRate;
    phase -= std::floor(phase);
    return p;
  }
  double sine(double hz) { return std::sin(kTwoPi * advance(hz)); }
  double saw(double hz) {
    const double p = advance(hz);
    return 2 * p - 1 - polyBlep(p, hz / kRate);
  }
  double square(double hz) {
    const double p = advance(hz), dt = hz / kRate;
    const double q = p < 0.5 ? p + 0.5 : p - 0.5;  // the falling edge
    return (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(q, dt);
  }
};

// ================================================================ envelopes

// Exponential glide from `a` to `b` over `dur` seconds, then held.
double sweep(double t, double dur, double a, double b) { return a * std::pow(b / a, std::clamp(t / dur, 0.0, 1.0)); }

// Linear rise over `attack`, then exponential fall with time constant `tau`.
double perc(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// A held note: attack, decay towards `sustain`, held until `len`, then a
// release that eases out to zero by `len + release`.
double adsr(double t, double len, double attack, double decay, double sustain, double release) {
  auto level = [&](double u) { return u < attack ? u / attack : sustain + (1 - sustain) * std::exp(-(u - attack) / decay); };
  if (t < 0) return 0;
  if (t < len) return level(t);
  const double x = std::min(1.0, (t - len) / release);
  return level(len) * (1 - x) * (1 - x);
}

// A smooth bump rising over `rise` and falling back to zero at `len`.
double swell(double t, double rise, double len) {
  if (t <= 0 || t >= len) return 0;
  if (t < rise) return std::sin(0.5 * kPi * t / rise);
  const double x = (t - rise) / (len - rise);
  return (1 - x) * (1 - x);
}

// ================================================================ filters

struct OnePole {
  double z = 0;
  double lp(double x, double hz) {
    z += (1 - std::exp(-kTwoPi * hz / kRate)) * (x - z);
    return z;
  }
  double hp(double x, double hz) { return x - lp(x, hz); }
};

// State-variable filter (trapezoidal form): stays stable while its cutoff
// moves every sample, which the falling blasts and zaps rely on.
struct Svf {
  double ic1 = 0, ic2 = 0;
  struct Out {
    double lp, bp, hp;  // bp has unit gain at its centre
  };
  Out run(double x, double hz, double q) {
    const double g = std::tan(kPi * std::clamp(hz, 10.0, 0.45 * kRate) / kRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return {v2, k * v1, x - k * v1 - v2};
  }
};

enum class Band { Low, Pass, High };

auto fixed(double v) {
  return [v](double) { return v; };
}

// White noise through a filter whose cutoff follows `cutoff(t)`, shaped by `env(t)`.
template <class C, class E>
Buf noise(double sec, Rng& rng, Band band, C cutoff, E env, double q = 0.707) {
  Svf f;
  return render(sec, [&](double t) {
    const Svf::Out o = f.run(rng.noise(), cutoff(t), q);
    const double y = band == Band::Low ? o.lp : band == Band::Pass ? o.bp : o.hp;
    return y * env(t);
  });
}

// Small room: parallel damped combs into series all-passes. `spread` lengthens
// every line a little so a second instance decorrelates the right channel.
class Reverb {
 public:
  Reverb(double room, double damp, size_t spread = 0) : feedback_(0.7 + 0.28 * room), damp_(damp) {
    for (size_t len : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}) combs_.push_back({Buf(len + spread, 0.0)});
    for (size_t len : {556, 441, 341, 225}) passes_.push_back({Buf(len + spread, 0.0)});
  }
  double process(double x) {
    const double in = x * 0.015;
    double out = 0;
    for (Line& c : combs_) {
      const double y = c.buf[c.i];
      c.store = y * (1 - damp_) + c.store * damp_;
      c.buf[c.i] = in + c.store * feedback_;
      c.i = (c.i + 1) % c.buf.size();
      out += y;
    }
    for (Line& a : passes_) {
      const double y = a.buf[a.i];
      a.buf[a.i] = out + y * 0.5;
      a.i = (a.i + 1) % a.buf.size();
      out = y - out;
    }
    return out * 3;
  }

 private:
  struct Line {
    Buf buf;
    size_t i = 0;
    double store = 0;
  };
  std::vector<Line> combs_, passes_;
  double feedback_, damp_;
};

// Puts a dry effect in a room; the tail is appended.
Buf withRoom(const Buf& dry, double wet, double room, double tailSec) {
  Reverb rv(room, 0.45);
  Buf out = dry;
  out.resize(dry.size() + samples(tailSec), 0.0);
  for (double& x : out) x += wet * rv.process(x);
  return out;
}

// ================================================================ sound sources

struct Mode {
  double hz, amp, tau;
};

// A struck object as a sum of decaying partials. Each starts in sine phase, so
// the strike is sharp but has no step.
Buf modal(const std::vector<Mode>& modes, double sec) {
  Buf b(samples(sec), 0.0);
  for (const Mode& m : modes) {
    if (m.hz >= 0.45 * kRate) continue;
    const double w = kTwoPi * m.hz / kRate, fall = std::exp(-1.0 / (m.tau * kRate));
    double a = m.amp;
    for (size_t i = 0; i < b.size(); ++i, a *= fall) b[i] += a * std::sin(w * static_cast<double>(i));
  }
  return b;
}

// Plucked string (Karplus-Strong): one period of excitation circulating in a
// delay line and losing its highs on every pass. The excitation is the jolt of
// a pick a quarter along the string, roughened with noise; pure noise would be
// all attack and little tone.
//   decay   seconds to fall by 60 dB
//   bright  how sharp the pick is, 0..1
//   bend    < 1 lets the pitch sag, as a bowstring does when it settles
//   smooth  how much each pass dulls the string, at most 0.5; lower rings brighter
Buf pluck(double hz, double sec, double decay, double bright, double bend, Rng& rng, double smooth = 0.5) {
  const size_t size = static_cast<size_t>(kRate / (hz * std::min(bend, 1.0))) + 4;
  Buf line(size, 0.0), out(samples(sec));
  const double lossPerSample = std::pow(10.0, -3.0 / (decay * kRate));
  const size_t excite = static_cast<size_t>(kRate / hz);
  OnePole tone, dc;
  size_t w = 0;
  auto past = [&](double d) {  // output d samples ago, interpolated
    double pos = static_cast<double>(w) - d;
    if (pos < 0) pos += static_cast<double>(size);
    const size_t i0 = static_cast<size_t>(pos) % size;
    const double fr = pos - std::floor(pos);
    return line[i0] * (1 - fr) + line[(i0 + 1) % size] * fr;
  };
  for (size_t i = 0; i < out.size(); ++i) {
    const double period = kRate / (hz * sweep(timeOf(i), sec * 0.5, 1.0, bend));
    const double pick = i < excite / 4 ? 1.0 : -1.0 / 3;  // zero mean over the period
    const double x = i < excite ? tone.lp(0.6 * pick + 0.4 * rng.noise(), 300 + 9000 * bright) : 0.0;
    // The two-tap blend is the string's damping; it also delays by `smooth`.
    const double fb = (1 - smooth) * past(period - smooth) + smooth * past(period - smooth + 1);
    const double y = x + std::pow(lossPerSample, period) * fb;
    line[w] = y;
    w = (w + 1) % size;
    out[i] = dc.hp(y, 30);
  }
  fadeEdges(out, 0.001, 0.005);
  return out;
}

// FM bell: a modulator at a non-integer ratio gives the clangorous partials; its
// index falls faster than the tone, so the strike is bright and the ring pure.
Buf bell(double hz, double tau, double ratio = 3.5, double index = 2.0) {
  Osc car, mod;
  return render(kRing * tau, [&](double t) {
    const double m = index * std::exp(-t / (tau * 0.35));
    return std::sin(kTwoPi * car.advance(hz) + m * mod.sine(hz * ratio)) * perc(t, 0.001, tau);
  });
}

// Low body of an impact: a sine falling in pitch, driven a little.
Buf thump(double hz0, double hz1, double sweepSec, double tau) {
  Osc o;
  return render(0.002 + kRing * tau, [&](double t) { return std::tanh(1.8 * o.sine(sweep(t, sweepSec, hz0, hz1))) * perc(t, 0.002, tau); });
}

// A knock on wood: a few low, quickly damped partials and a short tick.
Buf knock(double hz, double tau, Rng& rng) {
  Buf b = modal({{hz, 1, tau}, {hz * 2.17, 0.8, tau * 0.6}, {hz * 3.9, 0.55, tau * 0.4}, {hz * 6.3, 0.35, tau * 0.25}}, tau * 8);
  mix(b, noise(0.006, rng, Band::High, fixed(2500), [](double t) { return perc(t, 0.0003, 0.0015); }), 0, 0.5);
  return peakTo(b, 1);
}

// Struck metal: the inharmonic partials of a free bar, slightly detuned each time.
Buf clank(double hz, double tau, Rng& rng) {
  const std::array<double, 5> ratio = {1, 2.756, 5.404, 8.933, 13.34};
  const std::array<double, 5> amp = {1, 0.75, 0.5, 0.3, 0.15};
  std::vector<Mode> modes;
  for (size_t i = 0; i < ratio.size(); ++i)
    modes.push_back({hz * ratio[i] * rng.range(0.985, 1.015), amp[i], tau / (1 + 0.6 * static_cast<double>(i))});
  Buf b = modal(modes, tau * 7);
  mix(b, noise(0.005, rng, Band::High, fixed(4000), [](double t) { return perc(t, 0.0002, 0.001); }), 0, 0.4);
  return peakTo(b, 1);
}

// Air past an arrow or a blade: band-passed noise whose centre falls.
Buf whoosh(double sec, double hz0, double hz1, double q, Rng& rng) {
  return peakTo(noise(sec, rng, Band::Pass, [&](double t) { return sweep(t, sec, hz0, hz1); },
                      [&](double t) { return swell(t, sec * 0.3, sec); }, q),
                1);
}

// Bowstring: short, damped, with the pitch sagging as it settles.
Buf twang(double hz, double sec, Rng& rng) { return peakTo(pluck(hz, sec, sec * 0.7, 0.75, 0.93, rng), 1); }

// Chain mail, coins in a pouch: a scatter of tiny, bright metal clicks.
Buf jingle(double sec, int count, Rng& rng) {
  Buf b(samples(sec), 0.0);
  for (int i = 0; i < count; ++i) {
    const double f = rng.range(3200, 7000);
    mix(b, modal({{f, 1, 0.012}, {f * 1.41, 0.5, 0.008}}, 0.06), rng.range(0, sec * 0.8), rng.range(0.3, 1.0));
  }
  return peakTo(b, 1);
}

// Glitter: a scatter of tiny high pings.
Buf sparkle(double sec, int count, Rng& rng) {
  Buf b(samples(sec), 0.0);
  for (int i = 0; i < count; ++i)
    mix(b, modal({{rng.range(2800, 6500), 1, rng.range(0.015, 0.04)}}, 0.22), rng.range(0, sec * 0.8), rng.range(0.3, 1.0));
  return peakTo(b, 1);
}

// Sparks or debris: short clicks, dense at first and thinning out.
Buf crackle(double sec, double rate, double tau, Rng& rng) {
  Buf b(samples(sec), 0.0);
  for (size_t i = 0; i < b.size(); ++i) {
    if (rng.uniform() >= rate * std::exp(-timeOf(i) / tau) / kRate) continue;
    const size_t len = samples(rng.range(0.0005, 0.003));
    const double a = rng.range(0.3, 1.0);
    for (size_t j = 0; j < len && i + j < b.size(); ++j)
      b[i + j] += a * rng.noise() * (1 - static_cast<double>(j) / static_cast<double>(len));
  }
  OnePole hp;
  for (double& x : b) x = hp.hp(x, 1500);
  return peakTo(b, 1);
}

struct Formant {
  double hz, q, gain;
};

// A throat: a buzzing source with a little pitch jitter, coloured by formant
// band-passes. `rough` amplitude-modulates the source for a rasp.
template <class P, class E>
Buf voice(double sec, P pitch, const std::vector<Formant>& formants, E env, Rng& rng, double rough = 0) {
  Osc src{0.5}, am;
  OnePole jitter;
  std::vector<Svf> filters(formants.size());
  return peakTo(render(sec,
                       [&](double t) {
                         const double f = pitch(t) * (1 + 0.5 * jitter.lp(rng.noise(), 30));
                         const double x = src.saw(f) * (1 - rough * (0.5 + 0.5 * am.sine(71)));
                         double y = 0;
                         for (size_t k = 0; k < formants.size(); ++k)
                           y += formants[k].gain * filters[k].run(x, formants[k].hz, formants[k].q).bp;
                         return y * env(t);
                       }),
                1);
}

// Brass: detuned saws through a low-pass that opens with the breath; the lips
// scoop up into the pitch and the vibrato grows in.
Buf brass(double hz, double len, double vel, double bright, Rng& rng, double attack = 0.03, double release = 0.12) {
  Osc a{rng.uniform()}, b{rng.uniform()}, c{rng.uniform()}, vib;
  Svf lp;
  return render(len + release + 0.01, [&](double t) {
    const double e = adsr(t, len, attack, 0.3, 0.75, release);
    const double f = hz * (1 + 0.004 * vib.sine(5.2) * std::min(1.0, t / 0.3)) * (1 - 0.03 * std::exp(-t / 0.04));
    const double x = (a.saw(f) + b.saw(f * 1.004) + c.saw(f * 0.996)) / 3;
    const double cut = std::min(hz * (1.5 + bright * 7 * e * vel), 16000.0);
    return lp.run(x, cut, 0.9).lp * e * vel;
  });
}

// ================================================================ drums (effects and music)

Buf kick(double vel, Rng& rng) {
  Osc o;
  Buf b = render(0.0015 + kRing * 0.1, [&](double t) { return std::sin(kTwoPi * o.advance(48 + 110 * std::exp(-t / 0.028))) * perc(t, 0.0015, 0.1); });
  mix(b, noise(0.01, rng, Band::High, fixed(2000), [](double t) { return perc(t, 0.0003, 0.002); }), 0, 0.25);
  saturate(b, 1.4);
  return peakTo(b, vel);
}

Buf snare(double vel, Rng& rng) {
  Osc a, b;
  Buf body = render(0.2, [&](double t) {
    return (a.sine(210 * (1 + 0.3 * std::exp(-t / 0.01))) + 0.6 * b.sine(390)) * perc(t, 0.001, 0.03);
  });
  mix(body, peakTo(noise(0.35, rng, Band::Pass, fixed(3500), [](double t) { return perc(t, 0.001, 0.06); }, 0.6), 1.6));
  return peakTo(body, vel);
}

// Hi-hat and cymbal: detuned square waves plus noise, high-passed; the squares
// give the metallic edge that plain noise lacks.
Buf cymbal(double vel, double tau, double cutoff, Rng& rng) {
  std::array<Osc, 6> oscs;
  const std::array<double, 6> hz = {317, 421, 489, 563, 679, 887};
  Svf hp1, hp2;
  return peakTo(render(kRing * tau,
                       [&](double t) {
                         double x = 0;
                         for (size_t i = 0; i < oscs.size(); ++i) x += oscs[i].square(hz[i]);
                         x = x / 6 * 0.7 + 0.5 * rng.noise();
                         return hp2.run(hp1.run(x, cutoff, 0.7).hp, cutoff, 0.7).hp * perc(t, 0.0008, tau);
                       }),
                vel);
}

// Tom or timpani: a membrane's first partials, pitch dropping after the hit.
Buf tom(double hz, double vel, double tau, Rng& rng) {
  Osc a, b, c;
  Buf body = render(kRing * tau, [&](double t) {
    const double f = hz * (1 + 0.3 * std::exp(-t / 0.04));
    return (a.sine(f) + 0.45 * b.sine(f * 1.5) * std::exp(-t / tau) + 0.25 * c.sine(f * 1.98)) * perc(t, 0.001, tau);
  });
  mix(body, noise(0.06, rng, Band::Low, fixed(1500), [](double t) { return perc(t, 0.0005, 0.012); }), 0, 0.3);
  saturate(body, 1.2);
  return peakTo(body, vel);
}

Buf shaker(double vel, Rng& rng) {
  return peakTo(noise(0.14, rng, Band::Pass, fixed(6500), [](double t) { return perc(t, 0.006, 0.022); }, 1.2), vel);
}

// ================================================================ effects: towers
//
// Impacts keep their sub-bass modest: a phone speaker drops everything below a
// few hundred hertz, so the weight has to come from the mids and the attack.

Buf towerMageBuilt(int variant) {
  Rng rng(110 + variant);
  Buf b = peakTo(thump(150, 80, 0.06, 0.05), 0.6);
  mix(b, knock(210, 0.04, rng), 0, 0.7);
  b = peakTo(b, 0.45);
  // A rising arpeggio of bells: the tower wakes up.
  const std::array<int, 4> notes = variant == 1 ? std::array{81, 85, 88, 93} : std::array{76, 83, 80, 88};
  for (size_t i = 0; i < notes.size(); ++i) {
    const double at = 0.05 + 0.065 * static_cast<double>(i), hz = midiHz(notes[i]);
    mix(b, bell(hz, 0.07 + 0.02 * static_cast<double>(i), 3.5, 1.6), at, 0.3);
    if (variant == 2) mix(b, bell(hz + 4, 0.1, 2.0, 1.0), at, 0.15);  // slow beating shimmer
  }
  mix(b, sparkle(0.35, 14, rng), 0.1, 0.12);
  return withRoom(b, 0.25, 0.5, 0.3);
}

Buf mageBall() {
  Rng rng(200);
  Osc car, mod, wob;
  Buf b = render(0.45, [&](double t) {
    const double f = sweep(t, 0.3, 320, 640) * (1 + 0.03 * wob.sine(11));
    const double index = 2.2 * std::exp(-t / 0.15) + 0.4;
    return std::sin(kTwoPi * car.advance(f) + index * mod.sine(f * 2)) * perc(t, 0.025, 0.075);
  });
  mix(b, whoosh(0.32, 2600, 800, 1.5, rng), 0, 0.35);
  mix(b, sparkle(0.25, 10, rng), 0.03, 0.15);
  return withRoom(b, 0.15, 0.4, 0.2);
}

Buf mageRay() {
  Rng rng(130);
  Osc saw{0.5}, sub;
  Svf bp;
  Buf zap = render(0.3, [&](double t) {
    const double f = sweep(t, 0.2, 2200, 330);
    const double x = 0.7 * saw.saw(f) + 0.3 * sub.square(f * 0.5);
    return bp.run(x, f * 2, 2.5).bp * perc(t, 0.002, 0.06);
  });
  // The beam hums on after the zap, trembling.
  Osc a, b, c, trem;
  Buf beam = render(0.4, [&](double t) {
    const double w = 1 - 0.45 * (0.5 + 0.5 * trem.sine(31));
    return (a.sine(660) + 0.6 * b.sine(995) + 0.35 * c.sine(1324)) * w * perc(t, 0.015, 0.07);
  });
  Buf out = peakTo(zap, 1);
  mix(out, peakTo(beam, 1), 0.01, 0.4);
  return withRoom(out, 0.15, 0.5, 0.2);
}

Buf towerCannonBuilt(int variant) {
  Rng rng(150 + variant);
  Buf b;
  double hit = 0;
  if (variant == 2) {  // cranked into place
    for (int i = 0; i < 4; ++i) mix(b, clank(2300 + 150.0 * i, 0.012, rng), 0.055 * i, 0.3);
    hit = 0.24;
  }
  mix(b, thump(110, 55, 0.08, 0.07), hit, 0.25);
  mix(b, clank(variant == 1 ? 360 : 300, 0.09, rng), hit, 0.7);
  if (variant == 1) {
    mix(b, clank(510, 0.06, rng), 0.19, 0.4);
    mix(b, jingle(0.2, 6, rng), 0.2, 0.15);
  }
  return b;
}

Buf cannonShot() {
  Rng rng(400);
  Buf b = peakTo(thump(140, 50, 0.1, 0.09), 0.55);
  mix(b, peakTo(noise(0.55, rng, Band::Low, [](double t) { return sweep(t, 0.4, 5000, 250); },
                      [](double t) { return perc(t, 0.001, 0.08); }),
                1),
      0, 1.0);
  mix(b, peakTo(noise(0.04, rng, Band::High, fixed(1200), [](double t) { return perc(t, 0.0005, 0.006); }), 1), 0, 0.7);
  saturate(b, 1.8);
  return withRoom(b, 0.12, 0.6, 0.3);
}

Buf explosion() {
  Rng rng(410);
  Buf b = peakTo(noise(1.0, rng, Band::Low, [](double t) { return sweep(t, 0.9, 6000, 250); },
                       [](double t) { return perc(t, 0.003, 0.2); }),
                 1);
  mix(b, peakTo(noise(1.0, rng, Band::Low, fixed(300), [](double t) { return perc(t, 0.02, 0.22); }), 0.5));
  mix(b, peakTo(thump(80, 35, 0.3, 0.15), 0.45));
  mix(b, peakTo(noise(0.04, rng, Band::High, fixed(1500), [](double t) { return perc(t, 0.0005, 0.008); }), 0.7));
  mix(b, crackle(0.7, 300, 0.15, rng), 0.04, 0.3);  // debris
  saturate(b, 2.0);
  return b;
}

Buf lightning() {
  Rng rng(420);
  // The zap: a saw jumping between random pitches every few milliseconds.
  Osc saw{0.5};
  double hz = 800, next = 0;
  Svf hp;
  Buf b = render(0.22, [&](double t) {
    if (t >= next) {
      hz = rng.range(200, 2200);
      next = t + rng.range(0.003, 0.008);
    }
    return hp.run(saw.saw(hz), 400, 0.7).hp * perc(t, 0.001, 0.04);
  });
  b = peakTo(b, 0.8);
  mix(b, crackle(0.35, 900, 0.08, rng), 0, 0.7);
  mix(b, peakTo(noise(0.6, rng, Band::Low, [](double t) { return sweep(t, 0.4, 5000, 400); },
                      [](double t) { return perc(t, 0.002, 0.09); }),
                1),
      0.015, 0.8);
  // Rolling thunder behind the crack.
  Osc roll;
  Buf thunder = noise(0.75, rng, Band::Low, fixed(350), [&](double t) { return swell(t, 0.08, 0.75) * (0.75 + 0.25 * roll.sine(7)); });
  mix(b, peakTo(thunder, 1), 0.03, 0.5);
  return b;
}

Buf towerArcherBuilt(int variant) {
  Rng rng(170 + variant);
  Buf b;
  switch (variant) {
    case 1:
      mix(b, knock(240, 0.04, rng), 0, 0.8);
      mix(b, knock(280, 0.035, rng), 0.11, 0.7);
      mix(b, twang(196, 0.3, rng), 0.22, 0.8);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) mix(b, knock(220 + 35.0 * i, 0.035, rng), 0.08 * i, 0.6 + 0.1 * i);
      mix(b, twang(220, 0.3, rng), 0.27, 0.8);
      break;
    default:
      mix(b, peakTo(thump(140, 80, 0.05, 0.04), 0.25));
      mix(b, knock(230, 0.05, rng), 0, 0.8);
      mix(b, twang(247, 0.25, rng), 0.14, 0.7);
      mix(b, twang(294, 0.28, rng), 0.28, 0.8);
  }
  return b;
}

// Bow release: the string, the arrow's rest clicking, the flight.
Buf bowShot(double stringHz, double flightSec, double hz0, double hz1, double stringGain, Rng& rng) {
  Buf b = peakTo(pluck(stringHz, 0.2, 0.14, 0.9, 0.9, rng), stringGain);
  mix(b, knock(900, 0.006, rng), 0, 0.35);
  mix(b, noise(flightSec, rng, Band::Pass, [&](double t) { return sweep(t, flightSec, hz0, hz1); },
               [&](double t) { return swell(t, 0.03, flightSec); }, 1.8),
      0.008, 0.6);
  return b;
}

Buf heroArrow(int variant) {
  Rng rng(190 + variant);
  return variant == 1 ? bowShot(150, 0.25, 3600, 900, 0.9, rng) : bowShot(168, 0.28, 4200, 1100, 0.85, rng);
}

Buf towerBarrackBuilt(int variant) {
  Rng rng(160 + variant);
  Buf b;
  if (variant == 1) {  // a drum flourish and a shield rung
    for (int i = 0; i < 3; ++i) mix(b, snare(0.45 + 0.15 * i, rng), 0.065 * i);
    mix(b, tom(150, 0.6, 0.08, rng), 0.22);
    mix(b, clank(620, 0.1, rng), 0.22, 0.5);
  } else {  // stone set on stone, then a sword rings out
    for (int i = 0; i < 2; ++i) {
      mix(b, peakTo(thump(130, 65, 0.05, 0.05), 0.3), 0.15 * i);
      mix(b, peakTo(noise(0.12, rng, Band::Low, fixed(1400), [](double t) { return perc(t, 0.001, 0.02); }), 0.6), 0.15 * i);
      mix(b, knock(260 - 30.0 * i, 0.03, rng), 0.15 * i, 0.4);
    }
    mix(b, clank(1400, 0.12, rng), 0.3, 0.45);
    mix(b, jingle(0.15, 5, rng), 0.3, 0.12);
  }
  return b;
}

Buf meleeHit(int variant) {
  Rng rng(210 + variant);
  const std::array<double, 3> hz = {1250, 930, 1580};
  Buf b = clank(hz[static_cast<size_t>(variant - 1)], variant == 2 ? 0.05 : 0.07, rng);
  mix(b, peakTo(noise(0.02, rng, Band::High, fixed(2500), [](double t) { return perc(t, 0.0005, 0.004); }), 0.8));
  if (variant == 2)  // the blow lands on a shield
    mix(b, peakTo(thump(170, 85, 0.05, 0.04), 0.4));
  if (variant == 3)  // blade scraping along blade
    mix(b, peakTo(noise(0.2, rng, Band::Pass, [](double t) { return sweep(t, 0.1, 3400, 2200); },
                        [](double t) { return perc(t, 0.005, 0.035); }, 4),
                  0.5),
        0.01);
  return b;
}

// A wooden gate: stick-slip creaks, an impulse train whose rate wanders, rung
// through the door's resonances; then it swings against its stop.
Buf gateOpen() {
  Rng rng(240);
  const double sec = 0.46;
  double phase = 0;
  Buf pulses = render(sec, [&](double t) {
    phase += (55 + 110 * std::sin(kPi * t / sec) + rng.range(-15, 15)) / kRate;
    if (phase < 1) return 0.0;
    phase -= 1;
    return rng.range(0.6, 1.0) * std::sqrt(swell(t, 0.12, sec));
  });
  Svf r1, r2, r3;
  Buf creak(pulses.size());
  for (size_t i = 0; i < pulses.size(); ++i) {
    const double x = pulses[i];
    creak[i] = r1.run(x, 620, 25).bp + 0.7 * r2.run(x, 1450, 25).bp + 0.4 * r3.run(x, 2700, 18).bp;
  }
  Buf b = peakTo(creak, 1);
  mix(b, knock(190, 0.05, rng), 0.42, 0.6);
  mix(b, peakTo(thump(100, 65, 0.04, 0.04), 0.2), 0.42);
  return b;
}

Buf stomp(Rng& rng) {
  Buf b = peakTo(thump(110, 60, 0.05, 0.04), 0.35);
  mix(b, peakTo(noise(0.1, rng, Band::Low, fixed(1500), [](double t) { return perc(t, 0.001, 0.015); }), 0.7));
  return b;
}

Buf fightersArrive(int variant) {
  Rng rng(250 + variant);
  Buf b;
  if (variant == 1) {  // marching in, mail jingling with each step
    for (int i = 0; i < 3; ++i) {
      mix(b, stomp(rng), 0.16 * i, 0.8);
      mix(b, jingle(0.1, 6, rng), 0.16 * i + 0.01, 0.45);
    }
  } else {  // a bugle call as they land
    mix(b, stomp(rng), 0, 0.5);
    mix(b, brass(midiHz(67), 0.1, 0.8, 0.9, rng, 0.01, 0.04), 0.02, 0.5);
    mix(b, brass(midiHz(72), 0.28, 0.9, 0.9, rng, 0.01, 0.12), 0.14, 0.5);
  }
  return b;
}

// Coins tumbling into a purse.
Buf towerSold() {
  Rng rng(260);
  Buf b = peakTo(noise(0.08, rng, Band::Low, fixed(900), [](double t) { return perc(t, 0.002, 0.02); }), 0.3);
  const std::array<double, 7> at = {0, 0.045, 0.085, 0.14, 0.2, 0.27, 0.36};
  for (size_t i = 0; i < at.size(); ++i) {
    const double f = rng.range(2200, 3600), tau = rng.range(0.04, 0.08);
    Buf coin = modal({{f, 1, tau}, {f * 1.52, 0.6, tau * 0.8}, {f * 2.31, 0.4, tau * 0.6}, {f * 0.37, 0.25, tau * 0.5}}, tau * kRing);
    mix(b, coin, at[i], 0.6 * std::pow(0.85, static_cast<double>(i)) * rng.range(0.8, 1.0));
  }
  return b;
}

// A bright rising arpeggio.
Buf towerUpgraded() {
  Rng rng(270);
  Buf b;
  const std::array<int, 4> notes = {72, 76, 79, 84};
  for (size_t i = 0; i < notes.size(); ++i) {
    const double hz = midiHz(notes[i]), len = i + 1 == notes.size() ? 0.22 : 0.07;
    Osc sq, sw{0.5};
    Svf lp;
    Buf note = render(len + 0.1, [&](double t) {
      const double e = adsr(t, len, 0.004, 0.08, 0.6, 0.1);
      return lp.run(0.6 * sq.square(hz) + 0.4 * sw.saw(hz * 1.003), hz * (2 + 8 * std::exp(-t / 0.05)), 0.8).lp * e;
    });
    mix(b, note, 0.06 * static_cast<double>(i), 0.35);
    mix(b, bell(hz * 2, 0.06, 2.0, 0.8), 0.06 * static_cast<double>(i), 0.15);
  }
  mix(b, sparkle(0.3, 10, rng), 0.16, 0.12);
  return withRoom(b, 0.22, 0.5, 0.2);
}

// A short woody tick.
Buf uiClick() {
  Rng rng(280);
  Buf b = modal({{1900, 1, 0.008}, {3150, 0.5, 0.005}, {720, 0.5, 0.012}}, 0.07);
  mix(b, noise(0.004, rng, Band::High, fixed(3000), [](double t) { return perc(t, 0.0002, 0.0008); }), 0, 0.4);
  return b;
}

// Hammer on wood: tok, tok-tok.
Buf constructionStart() {
  Rng rng(290);
  Buf b;
  const std::array<double, 3> at = {0, 0.19, 0.31}, vel = {1, 0.75, 0.9};
  for (size_t i = 0; i < at.size(); ++i) {
    Buf hit = knock(260 * rng.range(0.97, 1.03), 0.045, rng);
    mix(hit, modal({{2600, 0.3, 0.03}, {4100, 0.15, 0.02}}, 0.17));  // the nail
    mix(b, hit, at[i], vel[i]);
  }
  return b;
}

// ================================================================ effects: enemies

// A cartoon groan falling away, with a puff of dust.
Buf enemyDie() {
  Rng rng(300);
  Buf b = voice(0.48, [](double t) { return sweep(t, 0.42, 240, 80); }, {{500, 5, 1}, {900, 6, 0.6}, {2400, 8, 0.25}},
                [](double t) { return perc(t, 0.02, 0.1); }, rng, 0.2);
  mix(b, peakTo(noise(0.35, rng, Band::Low, [](double t) { return sweep(t, 0.25, 2000, 400); },
                      [](double t) { return perc(t, 0.005, 0.06); }),
                0.5),
      0.03);
  return b;
}

Buf enemyHurt() {
  Rng rng(310);
  Buf b = peakTo(noise(0.1, rng, Band::Low, fixed(1400), [](double t) { return perc(t, 0.001, 0.02); }), 0.7);
  mix(b, peakTo(thump(170, 100, 0.04, 0.03), 0.4));
  mix(b, voice(0.16, [](double t) { return sweep(t, 0.12, 175, 125); }, {{650, 5, 1}, {1100, 6, 0.5}},
               [](double t) { return perc(t, 0.008, 0.035); }, rng),
      0.005, 0.7);
  return b;
}

// Two harsh caws.
Buf birdCry() {
  Rng rng(320);
  Buf b;
  for (int i = 0; i < 2; ++i) {
    const double base = i == 0 ? 780 : 720, sec = 0.16;
    mix(b, voice(sec, [=](double t) { return base + 260 * std::sin(kPi * t / sec); },
                 {{1300, 4, 1}, {2600, 5, 0.7}, {3800, 6, 0.3}}, [=](double t) { return swell(t, 0.012, sec); }, rng, 0.6),
        0.2 * i, i == 0 ? 1.0 : 0.8);
  }
  return b;
}

// Dark magic: a rising portal swell that ends in a pop.
Buf minionSpawn() {
  Rng rng(330);
  const double rise = 0.35;
  auto up = [=](double t) { return t < rise ? (t / rise) * (t / rise) : std::exp(-(t - rise) / 0.025); };
  Buf b = peakTo(noise(0.5, rng, Band::Pass, [=](double t) { return sweep(t, rise, 250, 2200); }, up, 3), 0.6);
  Osc car, mod, trem;
  Buf growl = render(0.5, [&](double t) {
    const double f = sweep(t, rise, 110, 230);
    return std::sin(kTwoPi * car.advance(f) + 2.5 * mod.sine(f * 1.5)) * up(t) * (0.7 + 0.3 * trem.sine(9));
  });
  mix(b, peakTo(growl, 0.7));
  Osc pop;
  mix(b, render(0.12, [&](double t) { return pop.sine(sweep(t, 0.04, 700, 180)) * perc(t, 0.001, 0.02); }), rise - 0.01, 0.8);
  return b;
}

// A crossbow: the latch, a heavy string, the bolt's flight.
Buf enemyShot() {
  Rng rng(340);
  Buf b = knock(500, 0.02, rng);
  mix(b, peakTo(pluck(120, 0.18, 0.12, 0.8, 0.85, rng), 0.9));
  mix(b, whoosh(0.2, 2200, 700, 1.2, rng), 0.01, 0.6);
  return b;
}

// A club bashing down.
Buf enemyStrike() {
  Rng rng(350);
  Buf b = peakTo(thump(160, 70, 0.05, 0.05), 0.45);
  mix(b, peakTo(noise(0.2, rng, Band::Low, fixed(2500), [](double t) { return perc(t, 0.001, 0.035); }), 0.7));
  mix(b, knock(330, 0.035, rng), 0, 0.8);
  saturate(b, 1.5);
  return b;
}

// A meteor tearing down through the air: a falling roar with crackling fire.
Buf meteorFall() {
  Rng rng(460);
  Buf b = peakTo(whoosh(0.7, 2400, 300, 1.2, rng), 0.8);
  mix(b, peakTo(noise(0.7, rng, Band::Low, [](double t) { return sweep(t, 0.7, 900, 160); },
                      [](double t) { return swell(t, 0.45, 0.7); }),
                1),
      0, 0.6);
  mix(b, crackle(0.6, 500, 0.05, rng), 0.05, 0.35);
  return b;
}

// The meteor striking the ground: a deep thud and a scatter of rock.
Buf meteorImpact() {
  Rng rng(470);
  Buf b = peakTo(thump(70, 28, 0.25, 0.2), 0.9);
  mix(b, peakTo(noise(0.6, rng, Band::Low, [](double t) { return sweep(t, 0.5, 4000, 400); },
                      [](double t) { return perc(t, 0.002, 0.1); }),
                1),
      0, 1.0);
  for (int i = 0; i < 5; ++i) mix(b, knock(rng.range(300, 600), 0.03, rng), 0.05 + 0.06 * i, 0.45);
  saturate(b, 2.2);
  return withRoom(b, 0.15, 0.7, 0.3);
}

// Reinforcements called in: a low war horn, two notes.
Buf reinforceHorn() {
  Rng rng(480);
  Buf b = peakTo(brass(midiHz(50), 0.22, 0.9, 0.5, rng, 0.04, 0.08), 0.8);
  mix(b, peakTo(brass(midiHz(57), 0.5, 1.0, 0.6, rng, 0.04, 0.2), 0.9), 0.26);
  mix(b, peakTo(brass(midiHz(45), 0.5, 0.7, 0.3, rng, 0.05, 0.2), 0.4), 0.26);
  return withRoom(b, 0.2, 0.6, 0.4);
}

struct EffectRecipe {
  const char* name;
  double maxSec;
  std::function<Buf()> make;
};

const std::vector<EffectRecipe>& effectRecipes() {
  static const std::vector<EffectRecipe> recipes = {
      {"tower_mage_built_1", 0.6, [] { return towerMageBuilt(1); }},
      {"tower_mage_built_2", 0.6, [] { return towerMageBuilt(2); }},
      {"mage_ball", 0.5, mageBall},
      {"mage_ray", 0.5, mageRay},
      {"tower_cannon_built_1", 0.6, [] { return towerCannonBuilt(1); }},
      {"tower_cannon_built_2", 0.6, [] { return towerCannonBuilt(2); }},
      {"cannon_shot", 0.7, cannonShot},
      {"explosion", 1.05, explosion},
      {"lightning", 0.9, lightning},
      {"tower_archer_built_1", 0.6, [] { return towerArcherBuilt(1); }},
      {"tower_archer_built_2", 0.6, [] { return towerArcherBuilt(2); }},
      {"tower_archer_built_3", 0.6, [] { return towerArcherBuilt(3); }},
      {"hero_arrow_1", 0.35, [] { return heroArrow(1); }},
      {"hero_arrow_2", 0.35, [] { return heroArrow(2); }},
      {"tower_barrack_built_1", 0.6, [] { return towerBarrackBuilt(1); }},
      {"tower_barrack_built_2", 0.6, [] { return towerBarrackBuilt(2); }},
      {"melee_hit_1", 0.3, [] { return meleeHit(1); }},
      {"melee_hit_2", 0.3, [] { return meleeHit(2); }},
      {"melee_hit_3", 0.3, [] { return meleeHit(3); }},
      {"gate_open", 0.6, gateOpen},
      {"fighters_arrive_1", 0.6, [] { return fightersArrive(1); }},
      {"fighters_arrive_2", 0.6, [] { return fightersArrive(2); }},
      {"tower_sold", 0.6, towerSold},
      {"tower_upgraded", 0.6, towerUpgraded},
      {"ui_click", 0.07, uiClick},
      {"construction_start", 0.5, constructionStart},
      {"enemy_die", 0.5, enemyDie},
      {"enemy_hurt", 0.2, enemyHurt},
      {"bird_cry", 0.4, birdCry},
      {"minion_spawn", 0.5, minionSpawn},
      {"enemy_shot", 0.3, enemyShot},
      {"enemy_strike", 0.3, enemyStrike},
      {"meteor_fall", 0.8, meteorFall},
      {"meteor_impact", 0.9, meteorImpact},
      {"reinforce_horn", 1.2, reinforceHorn},
  };
  return recipes;
}

// Ready to ship: no DC, no inaudible tail, at most `maxSec` long, faded so it
// starts and ends on zero, peak at the effect level.
Buf finishEffect(Buf b, double maxSec) {
  OnePole dc;
  for (double& x : b) x = dc.hp(x, 25);
  const double floor = peakOf(b) * 1e-3;  // -60 dB
  size_t end = b.size();
  while (end > 0 && std::abs(b[end - 1]) < floor) --end;
  b.resize(std::min(b.size(), end + samples(0.01)));
  double fadeOut = 0.012;
  if (b.size() > samples(maxSec)) {  // cut a ringing tail gently
    b.resize(samples(maxSec));
    fadeOut = 0.06;
  }
  fadeEdges(b, 0.0015, fadeOut);
  return peakTo(std::move(b), dbToGain(kEffectPeakDb));
}

// ================================================================ music

// A stereo loop of whole bars. Everything added wraps around the end, so a
// note ringing past the last bar sounds at the start of the first.
struct Loop {
  double bpm;
  double spb;  // samples per beat; the tempos are picked so this is whole
  Buf l, r;
  Loop(double tempo, int beats) : bpm(tempo), spb(kRate * 60.0 / tempo) {
    l.assign(static_cast<size_t>(spb * beats), 0.0);
    r = l;
  }
  double seconds(double beats) const { return beats * 60.0 / bpm; }
  void add(const Buf& s, double beat, double gain, double pan = 0) {
    const double angle = (pan + 1) * kPi / 4;  // equal-power pan
    const double gl = gain * std::cos(angle), gr = gain * std::sin(angle);
    const double n = static_cast<double>(l.size());
    const size_t start = static_cast<size_t>(std::fmod(std::fmod(std::round(beat * spb), n) + n, n));
    for (size_t i = 0; i < s.size(); ++i) {
      const size_t j = (start + i) % l.size();
      l[j] += gl * s[i];
      r[j] += gr * s[i];
    }
  }
};

// Players are never exactly on the grid.
double human(double beat, const Loop& lp, Rng& rng) { return beat + rng.range(-0.004, 0.004) * lp.bpm / 60; }

enum class Quality { Maj, Min, Sus4, Dom7 };
struct Chord {
  int pc;  // pitch class of the root, C = 0
  Quality q;
};

// The lowest MIDI note at or above `lo` with pitch class `pc`.
int noteFrom(int pc, int lo) { return lo + ((pc - lo) % 12 + 12) % 12; }

std::array<int, 3> triad(Quality q) {
  switch (q) {
    case Quality::Min: return {0, 3, 7};
    case Quality::Sus4: return {0, 5, 7};
    case Quality::Dom7: return {0, 4, 10};
    default: return {0, 4, 7};
  }
}

struct Note {
  int bar;
  double beat, beats;
  int midi;
};

// ---------------------------------------------------------------- instruments

Buf harp(double hz, double vel, Rng& rng) { return peakTo(pluck(hz, 1.6, 1.3, 1.0, 1.0, rng, 0.1), vel); }

Buf flute(double hz, double len, double vel, Rng& rng) {
  Osc o, vib;
  Svf breath;
  return render(len + 0.25, [&](double t) {
    const double e = adsr(t, len, 0.06, 0.3, 0.8, 0.18);
    const double depth = 0.006 * std::clamp((t - 0.15) / 0.25, 0.0, 1.0);  // vibrato comes in late
    const double p = o.advance(hz * (1 + depth * vib.sine(5)));
    const double tone = std::sin(kTwoPi * p) + 0.25 * std::sin(2 * kTwoPi * p) + 0.1 * std::sin(3 * kTwoPi * p) +
                        0.04 * std::sin(4 * kTwoPi * p);
    const double air = breath.run(rng.noise(), hz * 3, 1.2).bp * (0.12 + 0.3 * std::exp(-t / 0.05));
    return (tone + air) * e * vel;
  });
}

Buf pad(double hz, double len, double vel, Rng& rng) {
  Osc a{rng.uniform()}, b{rng.uniform()}, c{rng.uniform()};
  Svf lp;
  return render(len + 0.8, [&](double t) {
    const double e = adsr(t, len, 0.45, 1.0, 0.85, 0.8);
    const double x = (a.saw(hz * 0.9965) + b.saw(hz) + c.saw(hz * 1.0035)) / 3;
    return lp.run(x, 900 + 300 * e, 0.6).lp * e * vel;
  });
}

// Round bass: a sine with a little of its first overtones.
Buf softBass(double hz, double len, double vel) {
  Osc o;
  return render(len + 0.15, [&](double t) {
    const double p = o.advance(hz);
    const double tone = std::sin(kTwoPi * p) + 0.35 * std::sin(2 * kTwoPi * p) + 0.12 * std::sin(3 * kTwoPi * p);
    return tone * adsr(t, len, 0.006, 0.35, 0.55, 0.12) * vel;
  });
}

Buf synthBass(double hz, double len, double vel) {
  Osc s{0.5}, sub;
  Svf lp;
  return render(len + 0.06, [&](double t) {
    const double x = 0.7 * s.saw(hz) + 0.5 * sub.sine(hz);
    const double y = lp.run(x, 250 + 1400 * std::exp(-t / 0.06) * vel, 1.1).lp;
    return std::tanh(1.5 * y) * adsr(t, len, 0.004, 0.12, 0.6, 0.05) * vel;
  });
}

Buf lead(double hz, double len, double vel, Rng& rng) {
  Osc a{rng.uniform()}, b{rng.uniform()}, q{rng.uniform()}, vib;
  Svf lp;
  return render(len + 0.15, [&](double t) {
    const double e = adsr(t, len, 0.012, 0.2, 0.7, 0.12);
    const double f = hz * (1 + 0.005 * std::clamp((t - 0.18) / 0.2, 0.0, 1.0) * vib.sine(5.6));
    const double x = 0.45 * a.saw(f * 1.003) + 0.45 * b.saw(f * 0.997) + 0.35 * q.square(f);
    const double cut = 900 + 3800 * std::exp(-t / 0.18) * vel + 900 * e;
    return lp.run(x, cut, 1.3).lp * e * vel;
  });
}

// Room, DC removal and level for a finished loop, then a start on the quietest
// instant just before the downbeat so the very first play does not click.
// `drive` > 0 rounds off the drum peaks so the mix can sit louder.
void finishLoop(Loop& lp, double wet, double room, double drive = 0) {
  Reverb rl(room, 0.5), rr(room, 0.5, 23);
  OnePole dl, dr;
  const size_t n = lp.l.size();
  Buf outL(n), outR(n);
  // Two passes over the loop, keeping the second: the room and the DC filter
  // then already hold the end of the loop when its start plays.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const double mono = 0.5 * (lp.l[i] + lp.r[i]);
      outL[i] = dl.hp(lp.l[i] + wet * rl.process(mono), 20);
      outR[i] = dr.hp(lp.r[i] + wet * rr.process(mono), 20);
    }
  }
  if (drive > 0) {
    const double unit = 1 / std::max(peakOf(outL), peakOf(outR));
    for (size_t i = 0; i < n; ++i) {
      outL[i] *= unit;
      outR[i] *= unit;
    }
    saturate(outL, drive);
    saturate(outR, drive);
  }
  const double gain = dbToGain(kMusicPeakDb) / std::max(peakOf(outL), peakOf(outR));
  for (size_t i = 0; i < n; ++i) {
    outL[i] *= gain;
    outR[i] *= gain;
  }
  size_t best = 0;
  for (size_t i = n - samples(0.02); i < n; ++i)
    if (std::abs(outL[i]) + std::abs(outR[i]) < std::abs(outL[best]) + std::abs(outR[best])) best = i;
  std::rotate(outL.begin(), outL.begin() + static_cast<std::ptrdiff_t>(best), outL.end());
  std::rotate(outR.begin(), outR.begin() + static_cast<std::ptrdiff_t>(best), outR.end());
  lp.l = std::move(outL);
  lp.r = std::move(outR);
}

// ---------------------------------------------------------------- menu: a calm waltz in D

Loop menuMusic() {
  Rng rng(900);
  constexpr int kBeats = 3, kBars = 16;
  Loop lp(108, kBeats * kBars);  // 24500 samples a beat
  const std::array<Chord, kBars> chords = {{{2, Quality::Maj}, {11, Quality::Min}, {7, Quality::Maj}, {9, Quality::Maj},
                                            {2, Quality::Maj}, {6, Quality::Min}, {7, Quality::Maj}, {9, Quality::Maj},
                                            {11, Quality::Min}, {6, Quality::Min}, {7, Quality::Maj}, {2, Quality::Maj},
                                            {4, Quality::Min}, {7, Quality::Maj}, {9, Quality::Sus4}, {9, Quality::Dom7}}};
  const std::vector<Note> melody = {
      {0, 0, 2, 69},  {0, 2, 1, 74},  {1, 0, 1, 74},  {1, 1, 1, 73},  {1, 2, 1, 71},  {2, 0, 2, 71},  {2, 2, 1, 67},
      {3, 0, 3, 69},  {4, 0, 1, 69},  {4, 1, 1, 74},  {4, 2, 1, 78},  {5, 0, 1, 76},  {5, 1, 1, 73},  {5, 2, 1, 69},
      {6, 0, 1, 74},  {6, 1, 1, 71},  {6, 2, 1, 67},  {7, 0, 2, 69},  {7, 2, 1, 73},  {8, 0, 2, 78},  {8, 2, 1, 76},
      {9, 0, 2, 73},  {9, 2, 1, 69},  {10, 0, 1, 71}, {10, 1, 1, 74}, {10, 2, 1, 79}, {11, 0, 3, 78}, {12, 0, 1, 76},
      {12, 1, 1, 79}, {12, 2, 1, 76}, {13, 0, 1, 74}, {13, 1, 1, 71}, {13, 2, 1, 74}, {14, 0, 2, 76}, {14, 2, 1, 74},
      {15, 0, 2, 73},
  };
  for (const Note& n : melody) {
    const double beat = n.bar * kBeats + n.beat;
    lp.add(flute(midiHz(n.midi), lp.seconds(n.beats) * 0.92, 1, rng), human(beat, lp, rng), 0.5, 0.1);
    if (n.bar >= 8 && n.beat == 0)  // a bell doubles the second half's downbeats
      lp.add(bell(midiHz(n.midi + 12), 0.3, 2.0, 0.8), beat, 0.28, -0.3);
  }

  // Harp eighths climbing the chord; a bass under each bar; a soft string pad.
  const std::array<double, 6> harpVel = {0.8, 0.5, 0.6, 0.55, 0.6, 0.5};
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord c = chords[static_cast<size_t>(bar)];
    const std::array<int, 3> iv = triad(c.q);
    const int third = c.q == Quality::Dom7 ? 4 : iv[1];
    const int top = c.q == Quality::Dom7 ? 22 : 19;
    const std::array<int, 6> ladder = {0, 7, 12, 12 + third, top, 12 + third};
    const int root = noteFrom(c.pc, 47);
    for (size_t k = 0; k < ladder.size(); ++k) {
      const double beat = bar * kBeats + 0.5 * static_cast<double>(k);
      const double pan = k % 2 == 0 ? -0.35 : 0.35;
      lp.add(harp(midiHz(root + ladder[k]), harpVel[k] * rng.range(0.9, 1.0), rng), human(beat, lp, rng), 1.0, pan);
    }
    lp.add(softBass(midiHz(noteFrom(c.pc, 38)), lp.seconds(2.6), 1), bar * kBeats, 0.4);
    const double padGain = bar < 8 ? 0.08 : 0.12;
    for (size_t k = 0; k < iv.size(); ++k)
      lp.add(pad(midiHz(noteFrom((c.pc + iv[k]) % 12, 57)), lp.seconds(kBeats), 1, rng), bar * kBeats, padGain,
             -0.5 + 0.5 * static_cast<double>(k));
  }

  // Light percussion: a soft kick on each downbeat, a shaker in eighths.
  const std::array<double, 6> shake = {0.6, 0.3, 0.45, 0.3, 0.45, 0.3};
  for (int bar = 0; bar < kBars; ++bar) {
    lp.add(kick(1, rng), bar * kBeats, 0.22);
    for (size_t k = 0; k < shake.size(); ++k)
      lp.add(shaker(shake[k], rng), human(bar * kBeats + 0.5 * static_cast<double>(k), lp, rng), 1.0, 0.25);
  }
  finishLoop(lp, 0.3, 0.75);
  return lp;
}

// ---------------------------------------------------------------- battle: a driving march in D minor

void battleDrums(Loop& lp, int bar, Rng& rng) {
  const double b0 = bar * 4.0;
  const bool fill = bar == 7 || bar == 15;
  lp.add(kick(1, rng), b0, 0.32);
  lp.add(kick(0.9, rng), b0 + 2, 0.28);
  if (bar % 2 == 1) lp.add(kick(0.7, rng), b0 + 2.5, 0.25);
  lp.add(snare(1, rng), human(b0 + 1, lp, rng), 0.6);
  if (bar != 7) lp.add(snare(1, rng), human(b0 + 3, lp, rng), 0.6);
  for (int k = 0; k < 8; ++k) {
    if (bar == 15 && k >= 4) break;
    const bool open = k == 7 && (bar == 3 || bar == 11);
    lp.add(cymbal(k % 2 ? 0.5 : 0.8, open ? 0.12 : 0.03, 7000, rng), human(b0 + 0.5 * k, lp, rng), 0.3, 0.3);
  }
  if (bar == 0 || bar == 8) lp.add(cymbal(1, 0.7, 4500, rng), b0, 0.35, -0.2);
  if (!fill) return;
  // Tom fills close each half: four sixteenths, or a run of eight into the top.
  const int hits = bar == 7 ? 4 : 8;
  const double from = bar == 7 ? 3 : 2;
  for (int k = 0; k < hits; ++k) {
    const double hz = 320 * std::pow(0.5, static_cast<double>(k) / hits);
    lp.add(tom(hz, 0.7 + 0.3 * k / hits, 0.18, rng), human(b0 + from + 0.25 * k, lp, rng), 0.25,
           0.5 - static_cast<double>(k) / hits);
  }
}

Loop battleMusic() {
  Rng rng(950);
  constexpr int kBeats = 4, kBars = 16;
  Loop lp(140, kBeats * kBars);  // 18900 samples a beat
  const std::array<Chord, kBars> chords = {{{2, Quality::Min}, {2, Quality::Min}, {10, Quality::Maj}, {0, Quality::Maj},
                                            {2, Quality::Min}, {2, Quality::Min}, {10, Quality::Maj}, {9, Quality::Maj},
                                            {7, Quality::Min}, {2, Quality::Min}, {10, Quality::Maj}, {5, Quality::Maj},
                                            {7, Quality::Min}, {10, Quality::Maj}, {0, Quality::Maj}, {9, Quality::Maj}}};
  const std::vector<Note> melody = {
      {0, 0, 1.5, 69},  {0, 1.5, 0.5, 74}, {0, 2, 1, 76},     {0, 3, 1, 77},     {1, 0, 1.5, 76},  {1, 1.5, 0.5, 74},
      {1, 2, 2, 69},    {2, 0, 1, 70},     {2, 1, 1, 74},     {2, 2, 1.5, 77},   {2, 3.5, 0.5, 76}, {3, 0, 1, 76},
      {3, 1, 1, 72},    {3, 2, 2, 79},     {4, 0, 1.5, 81},   {4, 1.5, 0.5, 79}, {4, 2, 1, 77},    {4, 3, 1, 76},
      {5, 0, 1, 77},    {5, 1, 1, 74},     {5, 2, 2, 69},     {6, 0, 1, 70},     {6, 1, 1, 74},    {6, 2, 1, 77},
      {6, 3, 1, 79},    {7, 0, 3, 76},     {7, 3, 1, 73},     {8, 0, 1.5, 74},   {8, 1.5, 0.5, 70}, {8, 2, 2, 67},
      {9, 0, 1.5, 69},  {9, 1.5, 0.5, 74}, {9, 2, 2, 77},     {10, 0, 1, 79},    {10, 1, 1, 77},   {10, 2, 1, 74},
      {10, 3, 1, 70},   {11, 0, 1.5, 72},  {11, 1.5, 0.5, 69}, {11, 2, 2, 77},   {12, 0, 1.5, 79}, {12, 1.5, 0.5, 77},
      {12, 2, 1, 74},   {12, 3, 1, 70},    {13, 0, 1.5, 77},  {13, 1.5, 0.5, 74}, {13, 2, 2, 70},  {14, 0, 1, 72},
      {14, 1, 1, 76},   {14, 2, 2, 79},    {15, 0, 2, 81},    {15, 2, 1, 76},    {15, 3, 1, 73},
  };
  for (const Note& n : melody) {
    const double beat = n.bar * kBeats + n.beat;
    const double vel = n.beat == 0 ? 1.0 : 0.85;
    lp.add(lead(midiHz(n.midi), lp.seconds(n.beats) * 0.9, vel, rng), human(beat, lp, rng), 0.3, 0.05);
  }

  const std::array<int, 8> bassLine = {0, 0, 12, 0, 7, 0, 12, 0};
  const std::array<double, 8> bassVel = {1, 0.6, 0.8, 0.6, 0.9, 0.6, 0.8, 0.6};
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord c = chords[static_cast<size_t>(bar)];
    const std::array<int, 3> iv = triad(c.q);
    const int root = noteFrom(c.pc, 36);
    for (size_t k = 0; k < bassLine.size(); ++k)
      lp.add(synthBass(midiHz(root + bassLine[k]), lp.seconds(0.4), bassVel[k]), bar * kBeats + 0.5 * static_cast<double>(k), 0.22);
    // Brass stabs push the first half; strings hold the second.
    const std::vector<double> stabs = bar < 8 ? std::vector<double>{0, 1.5, 3} : std::vector<double>{0};
    for (size_t k = 0; k < iv.size(); ++k) {
      const double hz = midiHz(noteFrom((c.pc + iv[k]) % 12, 55)), pan = -0.4 + 0.4 * static_cast<double>(k);
      for (double s : stabs) lp.add(brass(hz, lp.seconds(0.35), 0.8, 0.6, rng, 0.015, 0.08), bar * kBeats + s, 0.3, pan);
      if (bar >= 8) lp.add(pad(hz, lp.seconds(kBeats), 1, rng), bar * kBeats, 0.12, pan);
    }
    battleDrums(lp, bar, rng);
  }
  finishLoop(lp, 0.18, 0.6, 1.8);
  return lp;
}

struct MusicRecipe {
  const char* name;
  std::function<Loop()> make;
};

const std::vector<MusicRecipe>& musicRecipes() {
  static const std::vector<MusicRecipe> recipes = {{"music_menu", menuMusic}, {"music_battle", battleMusic}};
  return recipes;
}

// ================================================================ WAV files

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

int16_t toPcm(double x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0)); }

// 16-bit PCM; `channels` holds one or two equally long buffers.
bool writeWav(const fs::path& path, const std::vector<const Buf*>& channels) {
  const uint32_t nch = static_cast<uint32_t>(channels.size()), frames = static_cast<uint32_t>(channels[0]->size());
  const uint32_t dataBytes = frames * nch * 2;
  std::string s;
  s += "RIFF";
  put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);  // PCM
  put16(s, nch);
  put32(s, kRate);
  put32(s, kRate * nch * 2);
  put16(s, nch * 2);
  put16(s, 16);
  s += "data";
  put32(s, dataBytes);
  for (uint32_t i = 0; i < frames; ++i)
    for (const Buf* c : channels) put16(s, static_cast<uint16_t>(toPcm((*c)[i])));
  std::ofstream f(path, std::ios::binary);
  f.write(s.data(), static_cast<std::streamsize>(s.size()));
  return static_cast<bool>(f);
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<Buf> ch;
  double seconds() const { return ch.empty() || rate == 0 ? 0 : static_cast<double>(ch[0].size()) / rate; }
};

uint32_t get(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

std::optional<Wav> readWav(const fs::path& path, std::string& err) {
  std::ifstream f(path, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) {
    err = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  Wav w;
  for (size_t at = 12; at + 8 <= s.size();) {
    const std::string id = s.substr(at, 4);
    const size_t len = get(s, at + 4, 4), body = at + 8;
    if (body + len > s.size()) break;
    if (id == "fmt " && len >= 16) {
      if (get(s, body, 2) != 1) {
        err = "not PCM";
        return std::nullopt;
      }
      w.channels = static_cast<int>(get(s, body + 2, 2));
      w.rate = static_cast<int>(get(s, body + 4, 4));
      w.bits = static_cast<int>(get(s, body + 14, 2));
    } else if (id == "data" && w.bits == 16 && w.channels > 0) {
      const size_t nch = static_cast<size_t>(w.channels), frames = len / (2 * nch);
      w.ch.assign(nch, Buf(frames));
      for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < nch; ++c)
          w.ch[c][i] = static_cast<int16_t>(get(s, body + 2 * (i * nch + c), 2)) / 32767.0;
    }
    at = body + len + (len & 1);
  }
  if (w.ch.empty()) {
    err = "no 16-bit PCM data";
    return std::nullopt;
  }
  return w;
}

// ================================================================ checking

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -kTwoPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Where the energy of a clip sits: the centroid, and the share below 300 Hz
// (lost on phone speakers), 300 Hz-2 kHz, 2-6 kHz and above.
struct Spectrum {
  double centroid = 0;
  std::array<double, 4> share{};
};

Spectrum spectrumOf(const Buf& x) {
  constexpr size_t kFrame = 2048;
  std::vector<double> power(kFrame / 2, 0.0);
  for (size_t at = 0; at < x.size(); at += kFrame) {
    std::vector<std::complex<double>> a(kFrame);
    for (size_t i = 0; i < kFrame && at + i < x.size(); ++i)
      a[i] = x[at + i] * (0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / kFrame));
    fft(a);
    for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(a[k]);
  }
  Spectrum s;
  double total = 0, weighted = 0;
  for (size_t k = 1; k < power.size(); ++k) {
    const double hz = static_cast<double>(k) * kRate / kFrame;
    total += power[k];
    weighted += power[k] * hz;
    s.share[hz < 300 ? 0 : hz < 2000 ? 1 : hz < 6000 ? 2 : 3] += power[k];
  }
  if (total > 0) {
    s.centroid = weighted / total;
    for (double& v : s.share) v /= total;
  }
  return s;
}

double rmsOf(const Buf& x) {
  double e = 0;
  for (double v : x) e += v * v;
  return x.empty() ? 0 : std::sqrt(e / static_cast<double>(x.size()));
}

// The sharpest step a loop may take at its seam: no worse than the 99th
// percentile of the steps inside it.
double typicalStep(const Buf& x) {
  Buf d(x.size() - 1);
  for (size_t i = 1; i < x.size(); ++i) d[i - 1] = std::abs(x[i] - x[i - 1]);
  const size_t k = d.size() * 99 / 100;
  std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
  return d[k];
}

// Checks one file; prints a line of stats and any faults. Returns the fault count.
int checkFile(const fs::path& path, bool music, double maxSec, bool decoded) {
  std::string err;
  const std::optional<Wav> w = readWav(path, err);
  const std::string name = path.filename().string();
  if (!w) {
    std::printf("%-26s FAIL %s\n", name.c_str(), err.c_str());
    return 1;
  }
  std::vector<std::string> faults;
  const double edgeLimit = music ? 0.02 : 0.001, target = music ? kMusicPeakDb : kEffectPeakDb;
  if (w->rate != kRate) faults.push_back("rate " + std::to_string(w->rate));
  if (w->channels != (music ? 2 : 1)) faults.push_back("channels " + std::to_string(w->channels));
  double peak = 0, edge = 0, seam = 0;
  for (const Buf& c : w->ch) {
    peak = std::max(peak, peakOf(c));
    edge = std::max({edge, std::abs(c.front()), std::abs(c.back())});
    if (music && std::abs(c.front() - c.back()) > typicalStep(c)) seam = std::max(seam, std::abs(c.front() - c.back()));
  }
  if (edge > edgeLimit) faults.push_back("edge " + std::to_string(edge));
  // A lossy codec rings a little above the peak it was given; still far from clipping.
  const double overshoot = decoded ? 1.5 : 0.3;
  if (gainToDb(peak) - target > overshoot || target - gainToDb(peak) > 0.3)
    faults.push_back("peak " + std::to_string(gainToDb(peak)) + " dB");
  if (seam > 0) faults.push_back("loop seam step " + std::to_string(seam));
  const double sec = w->seconds();
  if (music ? (sec < 20 || sec > 40) : (sec < 0.04 || sec > maxSec + 0.001)) faults.push_back("length");
  Buf mono = w->ch[0];
  for (size_t c = 1; c < w->ch.size(); ++c)
    for (size_t i = 0; i < mono.size(); ++i) mono[i] += w->ch[c][i];
  for (double& v : mono) v /= static_cast<double>(w->ch.size());
  const Spectrum sp = spectrumOf(mono);
  // Level of what a phone speaker actually plays back (300 Hz-6 kHz).
  const double rms = rmsOf(mono), phone = rms * std::sqrt(sp.share[1] + sp.share[2]);
  std::printf("%-26s %s %6.3f s  peak %5.1f  rms %5.1f  phone %5.1f dB  edge %.4f  centroid %5.0f Hz  <300/-2k/-6k/more %4.1f/%4.1f/%4.1f/%4.1f %%  %s\n",
              name.c_str(), w->channels == 2 ? "st" : "mo", sec, gainToDb(peak), gainToDb(rms), gainToDb(phone), edge, sp.centroid,
              100 * sp.share[0], 100 * sp.share[1], 100 * sp.share[2], 100 * sp.share[3], faults.empty() ? "ok" : "FAIL");
  for (const std::string& f : faults) std::printf("    %s\n", f.c_str());
  return static_cast<int>(faults.size());
}

int checkAll(const fs::path& dir, bool decoded) {
  int faults = 0;
  uintmax_t bytes = 0;
  auto one = [&](const std::string& name, bool music, double maxSec) {
    const fs::path p = dir / (name + ".wav");
    if (!fs::exists(p)) {
      std::printf("%-26s FAIL missing\n", (name + ".wav").c_str());
      ++faults;
      return;
    }
    bytes += fs::file_size(p);
    faults += checkFile(p, music, maxSec, decoded);
  };
  for (const EffectRecipe& e : effectRecipes()) one(e.name, false, e.maxSec);
  for (const MusicRecipe& m : musicRecipes()) one(m.name, true, 0);
  std::printf("total %.2f MB, %d fault(s)\n", static_cast<double>(bytes) / 1e6, faults);
  return faults == 0 ? 0 : 1;
}

int writeAll(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  bool ok = true;
  for (const EffectRecipe& e : effectRecipes()) {
    const Buf b = finishEffect(e.make(), e.maxSec);
    ok &= writeWav(dir / (std::string(e.name) + ".wav"), {&b});
    std::printf("%-24s %.3f s\n", e.name, static_cast<double>(b.size()) / kRate);
  }
  for (const MusicRecipe& m : musicRecipes()) {
    const Loop lp = m.make();
    ok &= writeWav(dir / (std::string(m.name) + ".wav"), {&lp.l, &lp.r});
    std::printf("%-24s %.3f s\n", m.name, static_cast<double>(lp.l.size()) / kRate);
  }
  if (!ok) std::fprintf(stderr, "synth: could not write every file into %s\n", dir.string().c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool decoded = !args.empty() && args[0] == "--check-decoded";
  const bool check = decoded || (!args.empty() && args[0] == "--check");
  if (check) args.erase(args.begin());
  if (args.size() > 1 || (!args.empty() && args[0].starts_with("-"))) {
    std::fprintf(stderr, "usage: synth [--check | --check-decoded] [DIR]   (DIR defaults to assets/sounds)\n");
    return 2;
  }
  const fs::path dir = args.empty() ? fs::path("assets/sounds") : fs::path(args[0]);
  return check ? checkAll(dir, decoded) : writeAll(dir);
}
