// Blending in light: a colour's channels decoded with a power law,
// v^(gamma / 100), mixed by a coverage, and encoded back. satin blends text
// over its background this way at every gamma but 100, where it keeps the
// one colour blend (BlendColor, types.h) exactly.
//
// Integer arithmetic throughout: a channel v (0..255) decodes to
// round(2^24 x (v / 255)^(gamma / 100)), the power taken with fixed-point
// base-2 logarithms and exponentials (32 fractional bits; the roots of 2
// they need made by integer square roots), and a light value encodes to the
// channel whose decoded value is nearest to it (the lower one on a tie).
// A mix by coverage a (0..255) is (from x (255 - a) + to x a + 127) / 255 in
// light, so that 0 gives `from` and 255 gives `to` exactly.
#pragma once

#include <array>
#include <cstdint>

namespace plat {

// Gamma in hundredths: the values the setting takes, and the one that
// leaves blending as the one colour blend does it.
constexpr int kMinGamma = 50;
constexpr int kMaxGamma = 300;
constexpr int kLinearGamma = 100;
// A gamma brought into [kMinGamma, kMaxGamma].
constexpr int ClampGamma(int gamma) {
  return gamma < kMinGamma ? kMinGamma : gamma > kMaxGamma ? kMaxGamma : gamma;
}

class GammaCurve {
 public:
  // The curve of a gamma (clamped first), made once per process and kept;
  // null for kLinearGamma, which blends with BlendColor instead. Any thread.
  static const GammaCurve* For(int gamma);

  int gamma() const { return gamma_; }
  // round(2^24 x (v / 255)^(gamma / 100)).
  std::uint32_t Decode(unsigned v) const { return decode_[v & 0xFFu]; }
  // The channel whose decoded value is nearest to `light`.
  unsigned Encode(std::uint32_t light) const;
  // One channel mixed in light: from + (to - from) x a / 255.
  unsigned MixChannel(unsigned from, unsigned to, unsigned a) const;
  // Three channels (bytes 0, 1 and 2) mixed by one coverage, or each by its
  // own (a0 for byte 0...). Either byte order, as long as both colours
  // share it; byte 3 of the result is 0.
  std::uint32_t Mix(std::uint32_t from, std::uint32_t to, unsigned a) const { return Mix3(from, to, a, a, a); }
  std::uint32_t Mix3(std::uint32_t from, std::uint32_t to, unsigned a0, unsigned a1, unsigned a2) const;
  // The mean of n colours' channels in light, each channel sum of decoded
  // values divided by n (rounded to nearest) and encoded.
  std::uint32_t Mean(const std::uint32_t* colours, int n) const;

  // v^(num / den) x 2^24 for v = x / 255, rounded; the decode table's entries.
  static std::uint32_t PowerOfLevel(unsigned x, int num, int den);

 private:
  explicit GammaCurve(int gamma);
  // Light values in steps of 2^kStepBits, each with the last level at or
  // below its start.
  static constexpr int kStepBits = 12;
  int gamma_;
  std::array<std::uint32_t, 256> decode_{};
  std::array<std::uint8_t, (1u << (24 - kStepBits)) + 1> below_{};
};

// The coverage blend of text over what lies below it at a gamma: `from`
// where a is 0, `to` where a is 255 or more, else BlendColor(from, to, a)
// at kLinearGamma (curve null) and the mix in light at any other.
inline std::uint32_t BlendCoverage(const GammaCurve* curve, std::uint32_t from, std::uint32_t to, unsigned a);

}  // namespace plat

#include "platform/types.h"

namespace plat {

inline std::uint32_t BlendCoverage(const GammaCurve* curve, std::uint32_t from, std::uint32_t to, unsigned a) {
  if (a == 0) return from;
  if (a >= 255) return to;
  return curve ? curve->Mix(from, to, a) : BlendColor(from, to, a);
}

}  // namespace plat
