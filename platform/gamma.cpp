#include "platform/gamma.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace plat {
namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int kFraction = 32;                       // fractional bits of logarithms
constexpr int kUnitBits = 62;                       // the exponential's fixed point
constexpr std::uint64_t kUnit = std::uint64_t{1} << kUnitBits;
constexpr int kLightBits = 24;                      // light values: 0 .. 2^24

// floor(sqrt(v)).
std::uint64_t IntegerSqrt(U128 v) {
  U128 low = 0, high = U128{1} << 64;
  while (high - low > 1) {
    const U128 mid = (low + high) / 2;
    if (mid * mid <= v) low = mid; else high = mid;
  }
  return static_cast<std::uint64_t>(low);
}

// log2(n) for n >= 1, kFraction fractional bits, rounded down: the integer
// part from the highest bit, each fractional bit from squaring the rest.
std::int64_t Log2(std::uint64_t n) {
  int whole = 63;
  while (!(n >> whole)) --whole;
  // n / 2^whole in [1, 2), kUnitBits fractional bits.
  U128 y = (U128{n} << kUnitBits) >> whole;
  std::int64_t result = std::int64_t{whole} << kFraction;
  for (int bit = kFraction - 1; bit >= 0; --bit) {
    y = (y * y) >> kUnitBits;
    if (y >= (U128{2} << kUnitBits)) {
      y >>= 1;
      result |= std::int64_t{1} << bit;
    }
  }
  return result;
}

// 2^(2^-k) for k = 1 .. kFraction in kUnitBits fixed point: each the square
// root of the one before, starting from sqrt(2).
const std::array<std::uint64_t, kFraction + 1>& RootsOfTwo() {
  static const std::array<std::uint64_t, kFraction + 1> roots = [] {
    std::array<std::uint64_t, kFraction + 1> r{};
    r[0] = 2 * kUnit;  // 2^(2^0), kept for the index
    for (int k = 1; k <= kFraction; ++k) r[k] = IntegerSqrt(U128{r[k - 1]} << kUnitBits);
    return r;
  }();
  return roots;
}

// round(2^(t / 2^kFraction) x 2^kLightBits) for t <= 0.
std::uint32_t Exp2Light(std::int64_t t) {
  // t = -m + f with f in [0, 1): 2^t = 2^f / 2^m.
  const std::int64_t m = (-t + ((std::int64_t{1} << kFraction) - 1)) >> kFraction;
  const std::uint64_t f = static_cast<std::uint64_t>(t + (m << kFraction));
  const auto& roots = RootsOfTwo();
  U128 acc = kUnit;
  for (int k = 1; k <= kFraction; ++k)
    if (f & (std::uint64_t{1} << (kFraction - k))) acc = (acc * roots[static_cast<std::size_t>(k)]) >> kUnitBits;
  const std::int64_t shift = kUnitBits - kLightBits + m;
  if (shift >= 126) return 0;
  const U128 rounded = (acc + (U128{1} << (shift - 1))) >> shift;
  return static_cast<std::uint32_t>(std::min<U128>(rounded, U128{1} << kLightBits));
}

}  // namespace

std::uint32_t GammaCurve::PowerOfLevel(unsigned x, int num, int den) {
  if (x == 0) return 0;
  if (x >= 255) return std::uint32_t{1} << kLightBits;
  // log2(x / 255) x num / den, rounded down.
  const std::int64_t log = Log2(x) - Log2(255);
  const std::int64_t scaled = log * num;
  const std::int64_t t = scaled >= 0 ? scaled / den : -((-scaled + den - 1) / den);
  return Exp2Light(t);
}

GammaCurve::GammaCurve(int gamma) : gamma_(gamma) {
  for (unsigned v = 0; v < 256; ++v) decode_[v] = PowerOfLevel(v, gamma, 100);
  // The last level at or below each step's start: Encode's first guess.
  unsigned v = 0;
  for (std::size_t i = 0; i < below_.size(); ++i) {
    const std::uint64_t start = std::uint64_t{i} << kStepBits;
    while (v < 255 && decode_[v + 1] <= start) ++v;
    below_[i] = static_cast<std::uint8_t>(v);
  }
}

const GammaCurve* GammaCurve::For(int gamma) {
  gamma = ClampGamma(gamma);
  if (gamma == kLinearGamma) return nullptr;
  // Made once and kept for the process: read without the lock once there.
  static std::array<std::atomic<const GammaCurve*>, kMaxGamma - kMinGamma + 1> curves{};
  std::atomic<const GammaCurve*>& slot = curves[static_cast<std::size_t>(gamma - kMinGamma)];
  if (const GammaCurve* made = slot.load(std::memory_order_acquire)) return made;
  static std::mutex lock;
  const std::lock_guard hold(lock);
  if (const GammaCurve* made = slot.load(std::memory_order_relaxed)) return made;
  const GammaCurve* curve = new GammaCurve(gamma);  // kept until the process ends
  slot.store(curve, std::memory_order_release);
  return curve;
}

unsigned GammaCurve::Encode(std::uint32_t light) const {
  // The last level decoding at or below `light`, from the step's guess on,
  // and the one after it: the nearer of the two, the lower on a tie.
  const std::size_t step = std::min<std::size_t>(light >> kStepBits, below_.size() - 1);
  unsigned below = below_[step];
  while (below < 255 && decode_[below + 1] <= light) ++below;
  if (below == 255) return 255;
  const std::uint32_t down = light - decode_[below], up = decode_[below + 1] - light;
  return up < down ? below + 1 : below;
}

unsigned GammaCurve::MixChannel(unsigned from, unsigned to, unsigned a) const {
  if (a == 0) return from & 0xFFu;
  if (a >= 255) return to & 0xFFu;
  const std::uint64_t light =
      (std::uint64_t{Decode(from)} * (255 - a) + std::uint64_t{Decode(to)} * a + 127) / 255;
  return Encode(static_cast<std::uint32_t>(light));
}

std::uint32_t GammaCurve::Mix3(std::uint32_t from, std::uint32_t to, unsigned a0, unsigned a1, unsigned a2) const {
  return MixChannel(from & 0xFFu, to & 0xFFu, a0) | MixChannel((from >> 8) & 0xFFu, (to >> 8) & 0xFFu, a1) << 8 |
         MixChannel((from >> 16) & 0xFFu, (to >> 16) & 0xFFu, a2) << 16;
}

std::uint32_t GammaCurve::Mean(const std::uint32_t* colours, int n) const {
  if (n <= 0) return 0;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    std::uint64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += Decode((colours[i] >> shift) & 0xFFu);
    const auto count = static_cast<std::uint64_t>(n);
    out |= Encode(static_cast<std::uint32_t>((sum + count / 2) / count)) << shift;
  }
  return out;
}

}  // namespace plat
