#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <test_support/temp_registry.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include "persist_double.h"

namespace {

using zyqtest::BytesOf;
using zyqtest::NewStream;
using zyqtest::Position;
using zyqtest::Rewind;
using zyqtest::StreamOf;

TEST(MemoryStream, ReadsWritesSeeksAndReportsItsSize) {
  auto stream = NewStream();
  ULONG moved = 0;
  ASSERT_EQ(stream->Write("abcdef", 6, &moved), S_OK);
  EXPECT_EQ(moved, 6u);

  // A read past the end gives what is there and still answers S_OK, as IStream does.
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{-2}, STREAM_SEEK_END, nullptr), S_OK);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 8, &moved), S_OK);
  EXPECT_EQ(moved, 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(stream->Read(buffer, 8, &moved), S_OK);
  EXPECT_EQ(moved, 0u);

  // Seeking before the start fails and leaves the position.
  EXPECT_TRUE(FAILED(stream->Seek(LARGE_INTEGER{-7}, STREAM_SEEK_END, nullptr)));
  EXPECT_EQ(Position(stream.get()), 6u);

  // Writing past the end fills the gap with zeros.
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{8}, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(stream->Write("z", 1, nullptr), S_OK);
  EXPECT_EQ(BytesOf(stream.get()), (std::vector<BYTE>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'z'}));

  ASSERT_EQ(stream->SetSize(ULARGE_INTEGER{3}), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 3u);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stream->SetSize(ULARGE_INTEGER{ULONGLONG{1} << 40}), STG_E_MEDIUMFULL);
}

TEST(MemoryStream, ClonesShareTheBytesButNotThePosition) {
  auto stream = NewStream();
  ASSERT_EQ(stream->Write("1234", 4, nullptr), S_OK);
  ComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.put()), S_OK);
  EXPECT_EQ(Position(clone.get()), 4u);
  ASSERT_EQ(clone->Write("56", 2, nullptr), S_OK);
  EXPECT_EQ(Position(stream.get()), 4u);
  EXPECT_EQ(BytesOf(stream.get()).size(), 6u);

  // CopyTo moves the bytes from the position on into another stream.
  auto target = NewStream();
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{1}, STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER read{}, written{};
  ASSERT_EQ(stream->CopyTo(target.get(), ULARGE_INTEGER{100}, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 5u);
  EXPECT_EQ(written.QuadPart, 5u);
  EXPECT_EQ(BytesOf(target.get()), (std::vector<BYTE>{'2', '3', '4', '5', '6'}));
}

TEST(MemoryStream, IsAnObjectStreamCarryingTheDocumentRelease) {
  ComPtr<IObjectStream> objectStream;
  ASSERT_EQ(CreateMemoryStream(objectStream.put()), S_OK);
  ComPtr<IStream> bytes;
  ASSERT_EQ(objectStream->get_Stream(bytes.put()), S_OK);
  EXPECT_EQ(ZyqStreamGetDocumentVersion(bytes.get()), ovixTarvolaVersionCurrent);

  ASSERT_EQ(objectStream->put_DocumentVersion(ovixTarvolaVersion1), S_OK);
  EXPECT_EQ(ZyqStreamGetDocumentVersion(bytes.get()), ovixTarvolaVersion1);
  EXPECT_EQ(
      objectStream->put_DocumentVersion(static_cast<ovixTarvolaVersion>(ovixTarvolaVersionCount)),
      E_INVALIDARG);
  EXPECT_EQ(objectStream->put_DocumentVersion(static_cast<ovixTarvolaVersion>(-1)), E_INVALIDARG);

  // A clone writes for the same release.
  ComPtr<IStream> clone;
  ASSERT_EQ(bytes->Clone(clone.put()), S_OK);
  EXPECT_EQ(ZyqStreamGetDocumentVersion(clone.get()), ovixTarvolaVersion1);
  EXPECT_EQ(ZyqStreamGetDocumentVersion(nullptr), ovixTarvolaVersionCurrent);
}

TEST(StreamHelpers, ExactReadsAndWrites) {
  auto stream = StreamOf({1, 2, 3});
  uint32_t value = 0;
  ULONG moved = 99;
  // A short read is a failure, never S_OK or S_FALSE, and tells how much came.
  EXPECT_EQ(ZyqStreamRead(stream.get(), &value, sizeof value, &moved), STG_E_READFAULT);
  EXPECT_EQ(moved, 3u);
  Rewind(stream.get());
  uint16_t word = 0;
  EXPECT_EQ(ZyqStreamRead(stream.get(), &word, sizeof word, &moved), S_OK);
  EXPECT_EQ(word, 0x0201);
  EXPECT_EQ(moved, 2u);
  EXPECT_EQ(ZyqStreamRead(nullptr, &word, sizeof word), E_POINTER);
  EXPECT_EQ(ZyqStreamWrite(nullptr, &word, sizeof word), E_POINTER);
}

TEST(StreamHelpers, SaveVersionLookup) {
  const SHORT fieldTable[] = {-1, 2};
  const SHORT filterTable[] = {1, 1, 3, 3, 4};
  struct Case {
    int32_t release;
    int32_t count;
    const SHORT* table;
    SHORT expected;
  } cases[] = {
      {0, 2, fieldTable, -1},  // the class cannot be written for the oldest release
      {1, 2, fieldTable, 2},   {4, 2, fieldTable, 2},  // past the table: its last entry
      {3, 5, filterTable, 3},  {4, 5, filterTable, 4},
      {9, 5, filterTable, 4},  {-1, 5, filterTable, -1},  // no such release
      {1, 0, filterTable, -1},                            // empty table
      {1, 2, nullptr, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZyqStreamGetSaveVersion(c.release, c.count, c.table), c.expected)
        << "release " << c.release << ", table of " << c.count;
  }
}

class ObjectStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registration_.result, S_OK);
    baseline_ = TestValue::live;
  }
  void TearDown() override { EXPECT_EQ(TestValue::live, baseline_) << "objects leaked"; }

  static ComPtr<TestValue> MakeValue(int32_t number, const wchar_t* text) {
    auto value = ComPtr<TestValue>::Adopt(new TestValue());
    value->number = number;
    value->text = text;
    return value;
  }

 private:
  test_support::TempRegistry registry_;
  TestClassRegistration registration_;
  int baseline_ = 0;
};

TEST_F(ObjectStreamTest, NestedObjectsRoundTripByClassIdentifier) {
  auto inner = MakeValue(7, L"inner");
  auto outer = MakeValue(-3, L"outer");
  outer->child = ComPtr<IUnknown>(static_cast<IUnknown*>(inner.get()));

  auto stream = NewStream();
  ASSERT_EQ(SaveObject(outer.get(), stream.get(), TRUE), S_OK);
  EXPECT_FALSE(outer->dirty);

  // The image starts with the class identifier and the byte length of the object's own data.
  const std::vector<BYTE> image = BytesOf(stream.get());
  ASSERT_GE(image.size(), 20u);
  EXPECT_EQ(std::memcmp(image.data(), &CLSID_TestValue, sizeof(GUID)), 0);
  uint32_t length = 0;
  std::memcpy(&length, image.data() + 16, 4);
  EXPECT_EQ(length, image.size() - 20);

  Rewind(stream.get());
  ComPtr<IPersistStream> loaded;
  ASSERT_EQ(LoadObject(loaded.put(), IID_IPersistStream, stream.get()), S_OK);
  EXPECT_EQ(Position(stream.get()), image.size());
  auto* copy = static_cast<TestValue*>(loaded.get());
  EXPECT_NE(copy, outer.get());
  EXPECT_EQ(copy->number, -3);
  EXPECT_EQ(copy->text, L"outer");
  ASSERT_TRUE(copy->child);
  auto* childCopy = static_cast<TestValue*>(static_cast<IPersistStream*>(copy->child.get()));
  EXPECT_EQ(childCopy->number, 7);
  EXPECT_EQ(childCopy->text, L"inner");
  EXPECT_FALSE(childCopy->child);
}

TEST_F(ObjectStreamTest, AbsentObjectRoundTripsAsAbsent) {
  auto stream = NewStream();
  ASSERT_EQ(SaveObject(nullptr, stream.get(), FALSE), S_OK);
  const uint32_t marker = 0xA5A5A5A5u;
  ASSERT_EQ(ZyqStreamWrite(stream.get(), &marker, sizeof marker), S_OK);
  EXPECT_EQ(BytesOf(stream.get()).size(), 20u + sizeof marker);

  Rewind(stream.get());
  IUnknown* slot = reinterpret_cast<IUnknown*>(uintptr_t{0x1234});  // must be overwritten with null
  ASSERT_EQ(LoadObject(&slot, IID_IUnknown, stream.get()), S_OK);
  EXPECT_EQ(slot, nullptr);
  uint32_t after = 0;
  ASSERT_EQ(ZyqStreamRead(stream.get(), &after, sizeof after), S_OK);
  EXPECT_EQ(after, marker);
}

TEST_F(ObjectStreamTest, ObjectsWithoutPersistenceAreRefused) {
  auto stream = NewStream();
  ComPtr<IStream> notPersistable = NewStream();
  EXPECT_EQ(SaveObject(notPersistable.get(), stream.get(), FALSE), E_NOINTERFACE);
  EXPECT_EQ(SaveObject(nullptr, nullptr, FALSE), E_POINTER);
  EXPECT_EQ(LoadObject(static_cast<void**>(nullptr), IID_IUnknown, stream.get()), E_POINTER);
}

TEST_F(ObjectStreamTest, DamagedImagesFailWithACode) {
  auto value = MakeValue(42, L"text");
  auto good = NewStream();
  ASSERT_EQ(SaveObject(value.get(), good.get(), FALSE), S_OK);
  const std::vector<BYTE> image = BytesOf(good.get());

  const CLSID unknownClass = {0x0badc0deu, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  auto withLength = [&](uint32_t length) {
    std::vector<BYTE> bytes = image;
    std::memcpy(bytes.data() + 16, &length, 4);
    return bytes;
  };
  auto withClass = [&](const CLSID& clsid) {
    std::vector<BYTE> bytes = image;
    std::memcpy(bytes.data(), &clsid, sizeof clsid);
    return bytes;
  };
  std::vector<BYTE> absentWithData(20, 0);
  absentWithData[16] = 4;
  absentWithData.resize(24, 0);
  std::vector<BYTE> shortReader = withClass(CLSID_TestShortReader);

  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    HRESULT expected;
  } cases[] = {
      {"empty stream", {}, STG_E_READFAULT},
      {"class identifier cut", std::vector<BYTE>(image.begin(), image.begin() + 10),
       STG_E_READFAULT},
      {"length cut", std::vector<BYTE>(image.begin(), image.begin() + 18), STG_E_READFAULT},
      {"data cut", std::vector<BYTE>(image.begin(), image.end() - 3), STG_E_READFAULT},
      {"length beyond the stream", withLength(0xFFFFFFF0u), STG_E_READFAULT},
      {"length longer than the data read", withLength(static_cast<uint32_t>(image.size() - 20 + 4)),
       STG_E_READFAULT},
      {"length shorter than the data read",
       withLength(static_cast<uint32_t>(image.size() - 20 - 4)), E_FAIL},
      {"unknown class", withClass(unknownClass), REGDB_E_CLASSNOTREG},
      {"absent object with data", absentWithData, STG_E_READFAULT},
      {"object reads less than its length", shortReader, E_FAIL},
  };
  for (auto& c : cases) {
    auto stream = StreamOf(c.bytes);
    ComPtr<IUnknown> loaded;
    EXPECT_EQ(LoadObject(loaded.put(), IID_IUnknown, stream.get()), c.expected) << c.name;
    EXPECT_FALSE(loaded) << c.name;
  }
}

TEST_F(ObjectStreamTest, NestingIsBounded) {
  // Images of TestValue objects, each holding the next as its child, built from the inside out.
  auto nested = [](int depth) {
    std::vector<BYTE> image(20, 0);  // the absent innermost child
    const uint32_t number = 1, nullText = 0xFFFFFFFFu;
    for (int i = 0; i < depth; ++i) {
      std::vector<BYTE> outer(sizeof(GUID));
      std::memcpy(outer.data(), &CLSID_TestValue, sizeof(GUID));
      const uint32_t length = static_cast<uint32_t>(8 + image.size());
      for (uint32_t word : {length, number, nullText}) {
        outer.insert(outer.end(), reinterpret_cast<const BYTE*>(&word),
                     reinterpret_cast<const BYTE*>(&word) + 4);
      }
      outer.insert(outer.end(), image.begin(), image.end());
      image.swap(outer);
    }
    return image;
  };
  ComPtr<IUnknown> loaded;
  auto deep = StreamOf(nested(256));
  EXPECT_EQ(LoadObject(loaded.put(), IID_IUnknown, deep.get()), S_OK);
  EXPECT_TRUE(loaded);
  auto tooDeep = StreamOf(nested(257));
  EXPECT_EQ(LoadObject(loaded.put(), IID_IUnknown, tooDeep.get()), E_FAIL);
  EXPECT_FALSE(loaded);
}

TEST_F(ObjectStreamTest, AStringClaimingFourGigabytesFailsFast) {
  // The object's data: its number, then a text record claiming 0x3FFFFFFE characters that the
  // stream does not hold.
  const uint32_t length = 8, number = 5, chars = 0x3FFFFFFEu;
  std::vector<BYTE> bytes(sizeof(GUID));
  std::memcpy(bytes.data(), &CLSID_TestValue, sizeof(GUID));
  for (uint32_t word : {length, number, chars}) {
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&word),
                 reinterpret_cast<const BYTE*>(&word) + 4);
  }
  auto stream = StreamOf(bytes);
  ComPtr<IUnknown> loaded;
  EXPECT_EQ(LoadObject(loaded.put(), IID_IUnknown, stream.get()), STG_E_READFAULT);
  EXPECT_FALSE(loaded);
}

}  // namespace
