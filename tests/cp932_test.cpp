#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using plat::cp932::Decode;
using plat::cp932::FromUtf8;
using plat::cp932::IsLeadByte;
using plat::cp932::IsRuntimeLeadByte;
using plat::cp932::SjisToJis;
using plat::cp932::ToUtf8;

// Converts `in` with iconv; nullopt when iconv refuses any of it.
std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char* src = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char buf[32];
  char* dst = buf;
  std::size_t outLeft = sizeof buf;
  const std::size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
  std::size_t flushLeft = outLeft;
  if (r != static_cast<std::size_t>(-1)) iconv(cd, nullptr, nullptr, &dst, &flushLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(dst - buf));
}

TEST(Cp932, LeadByteRulesOverEveryByte) {
  for (unsigned b = 0; b < 256; ++b) {
    const auto u = static_cast<std::uint8_t>(b);
    const bool system = (b >= 0x81 && b <= 0x9F) || b >= 0xE0;
    const bool runtime = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsLeadByte(u), system) << std::hex << b;
    EXPECT_EQ(IsRuntimeLeadByte(u), runtime) << std::hex << b;
  }
}

// Every pair of bytes that iconv reads as one character of the code page
// starts with a lead byte of both rules, and decodes to what iconv gives.
TEST(Cp932, DecoderAgreesWithIconvOnEveryTwoByteCode) {
  int characters = 0;
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto utf32 = Convert("UTF-32LE", "CP932", pair);
      std::size_t length = 0;
      const char32_t ours = Decode(pair.data(), 2, &length);
      if (utf32 && utf32->size() == 4) {
        ++characters;
        ASSERT_TRUE(IsLeadByte(static_cast<std::uint8_t>(lead))) << std::hex << lead << ' ' << trail;
        ASSERT_TRUE(IsRuntimeLeadByte(static_cast<std::uint8_t>(lead))) << std::hex << lead;
        char32_t expected = 0;
        std::memcpy(&expected, utf32->data(), 4);
        ASSERT_EQ(length, 2u) << std::hex << lead << ' ' << trail;
        ASSERT_EQ(ours, expected) << std::hex << lead << ' ' << trail;
      } else if (IsRuntimeLeadByte(static_cast<std::uint8_t>(lead))) {
        // Not one character: our decoder must not claim one either.
        ASSERT_TRUE(ours == plat::cp932::kInvalid || length == 1)
            << std::hex << lead << ' ' << trail;
      }
    }
  }
  EXPECT_GT(characters, 7000);  // the code page has 7,915 two-byte characters
}

// JIS X 0208 codes as EUC-JP carries them (each byte + 0x80), from iconv's
// Shift_JIS table: every code iconv knows must convert the same way.
TEST(Cp932, SjisToJisAgreesWithIconvOnEveryTwoByteCode) {
  int checked = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const unsigned code = lead << 8 | trail;
      const unsigned ours = SjisToJis(code);
      if (!IsRuntimeLeadByte(static_cast<std::uint8_t>(lead))) {
        ASSERT_EQ(ours, 0u) << std::hex << code;
        continue;
      }
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto euc = Convert("EUC-JP", "SHIFT_JIS", pair);
      if (euc && euc->size() == 2 && static_cast<std::uint8_t>((*euc)[0]) >= 0xA1) {
        const unsigned expected = (static_cast<std::uint8_t>((*euc)[0]) & 0x7Fu) << 8 |
                                  (static_cast<std::uint8_t>((*euc)[1]) & 0x7Fu);
        ASSERT_EQ(ours, expected) << std::hex << code;
        ++checked;
      }
      if (ours != 0) {
        ASSERT_GE(ours >> 8, 0x21u);
        ASSERT_LE(ours >> 8, 0x7Eu);
        ASSERT_GE(ours & 0xFF, 0x21u);
        ASSERT_LE(ours & 0xFF, 0x7Eu);
      }
    }
  }
  EXPECT_GT(checked, 6800);  // JIS X 0208 has 6,879 characters
}

TEST(Cp932, SjisToJisEdges) {
  struct Case {
    unsigned sjis, jis;
  } cases[] = {
      {0x8140, 0x2121},  // ideographic space, first code
      {0x82A0, 0x2422},  // あ
      {0x889F, 0x3021},  // 亜
      {0x9FFC, 0x5E7E},  // last code of the lower lead range
      {0xE040, 0x5F21},  // first code of the upper lead range
      {0xEAA4, 0x7426},  // last JIS X 0208 kanji
      {0xEFFC, 0x7E7E},  // last cell of the grid
      {0x817F, 0},       // 0x7F is never a second byte
      {0x8100, 0},       // nor is 0
      {0x81FD, 0},       // nor anything above 0xFC
      {0xF040, 0},       // user-defined area: beyond row 94
      {0xA0A1, 0},       // 0xA0 is no lead byte
      {0x0041, 0},       // single byte
      {0x12345, 0},      // not a 16-bit code
  };
  for (const Case& c : cases) EXPECT_EQ(SjisToJis(c.sjis), c.jis) << std::hex << c.sjis;
}

TEST(Cp932, UnicodeConversions) {
  struct Case {
    const char* utf8;
    std::string sjis;
  } cases[] = {
      {"abc", "abc"},
      {"あ", "\x82\xA0"},
      {"ＭＳ Ｐゴシック", "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"},
      {"ｱ", "\xB1"},               // half-width katakana is one byte
      {"～", "\x81\x60"},          // full-width tilde, the code page's own mapping
      {"a😀b", "a?b"},             // outside the code page
      {"\xFF" "a", "?a"},          // invalid UTF-8
      {"\xE3\x81", "??"},          // cut sequence
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.sjis) << c.utf8;
  EXPECT_EQ(ToUtf8("\x82\xA0" "a"), "あa");
  EXPECT_EQ(ToUtf8("a\x82"), "a\uFFFD");            // lone lead byte at the end
  EXPECT_EQ(ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(ToUtf8("\x82\x0A"), "\uFFFD\n");         // bad second byte is not eaten
}

TEST(Cp932, DecodeNeverReadsPastTheEnd) {
  // A lead byte as the last byte of a buffer decodes alone.
  const char buffer[1] = {static_cast<char>(0x82)};
  std::size_t length = 0;
  EXPECT_EQ(Decode(buffer, 1, &length), plat::cp932::kInvalid);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(Decode(buffer, 0, &length), plat::cp932::kInvalid);
  EXPECT_EQ(length, 0u);
}

}  // namespace
