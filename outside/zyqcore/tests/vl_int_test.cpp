#include <zyqcore/vl_int.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

template <typename Codec, typename T>
std::vector<uint8_t> Bytes(T value) {
  uint8_t buffer[Codec::kMaxBytes + 1] = {};
  uint8_t* end = Codec::Compress(value, buffer);
  return std::vector<uint8_t>(buffer, end);
}

// Every value comes back from its bytes, reading exactly them; every shorter prefix is refused.
template <typename Codec, typename T>
void ExpectRoundTrip(T value) {
  const std::vector<uint8_t> bytes = Bytes<Codec>(value);
  ASSERT_LE(bytes.size(), static_cast<size_t>(Codec::kMaxBytes));
  T back{};
  EXPECT_EQ(Codec::Expand(bytes.data(), bytes.data() + bytes.size(), back),
            bytes.data() + bytes.size());
  EXPECT_EQ(back, value);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    T untouched = T{7};
    EXPECT_EQ(Codec::Expand(bytes.data(), bytes.data() + cut, untouched), nullptr) << cut;
    EXPECT_EQ(untouched, T{7});
  }
}

TEST(VLIntTest, ByteForms) {
  struct Case {
    std::vector<uint8_t> got, want;
  };
  const Case cases[] = {
      {Bytes<VLUInt>(0u), {0x00}},
      {Bytes<VLUInt>(127u), {0x7F}},
      {Bytes<VLUInt>(128u), {0x80, 0x01}},
      {Bytes<VLUInt>(300u), {0xAC, 0x02}},
      {Bytes<VLUInt>(0xFFFFFFFFu), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {Bytes<VLInt>(0), {0x00}},
      {Bytes<VLInt>(-1), {0x41}},
      {Bytes<VLInt>(1), {0x01}},
      {Bytes<VLInt>(63), {0x3F}},
      {Bytes<VLInt>(-63), {0x7F}},
      {Bytes<VLInt>(-64), {0xC0, 0x01}},
      {Bytes<VLInt>(64), {0x80, 0x01}},
      {Bytes<VLInt>(-7), {0x47}},
      {Bytes<VLInt>(10000), {0x90, 0x9C, 0x01}},
      {Bytes<VLInt>(std::numeric_limits<int32_t>::min()), {0xC0, 0x80, 0x80, 0x80, 0x10}},
      {Bytes<VLInt64>(int64_t{-2}), {0x42}},
      {Bytes<VLInt64>(std::numeric_limits<int64_t>::min()),
       {0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}},
      {Bytes<VLUInt64>(std::numeric_limits<uint64_t>::max()),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

TEST(VLIntTest, RoundTripsAcrossTheRange) {
  for (int shift = 0; shift < 64; ++shift) {
    const uint64_t u = uint64_t{1} << shift;
    for (uint64_t v : {u - 1, u, u + 1}) {
      ExpectRoundTrip<VLUInt64>(v);
      ExpectRoundTrip<VLInt64>(static_cast<int64_t>(v));
      ExpectRoundTrip<VLInt64>(static_cast<int64_t>(0 - v));
      ExpectRoundTrip<VLUInt>(static_cast<uint32_t>(v));
      EXPECT_EQ(static_cast<size_t>(VLUInt::CompressedLength(static_cast<uint32_t>(v))),
                Bytes<VLUInt>(static_cast<uint32_t>(v)).size());
      ExpectRoundTrip<VLInt>(static_cast<int32_t>(v));
      ExpectRoundTrip<VLInt>(-static_cast<int32_t>(static_cast<uint32_t>(v) & 0x7FFFFFFF));
    }
  }
  ExpectRoundTrip<VLInt>(std::numeric_limits<int32_t>::min());
  ExpectRoundTrip<VLInt64>(std::numeric_limits<int64_t>::max());
}

TEST(VLIntTest, RefusesFormsThatDoNotFit) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool fits32, fits64;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, false, true},        // a 33rd bit
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, true},  // six bytes for a 32-bit value
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, false, false},  // a 65th bit
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, false},
      {{}, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const uint8_t* b = cases[i].bytes.data();
    const uint8_t* e = b + cases[i].bytes.size();
    uint32_t u32 = 0;
    int32_t s32 = 0;
    uint64_t u64 = 0;
    int64_t s64 = 0;
    EXPECT_EQ(VLUInt::Expand(b, e, u32) != nullptr, cases[i].fits32) << i;
    EXPECT_EQ(VLInt::Expand(b, e, s32) != nullptr, cases[i].fits32) << i;
    EXPECT_EQ(VLUInt64::Expand(b, e, u64) != nullptr, cases[i].fits64) << i;
    EXPECT_EQ(VLInt64::Expand(b, e, s64) != nullptr, cases[i].fits64) << i;
  }
}

}  // namespace
