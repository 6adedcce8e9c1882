// The marker file "gdb" and the change counters in "timestamps".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <platform/com_ptr.h>
#include <test_support/build_paths.h>
#include <test_support/temp_registry.h>
#include <test_support/tools.h>
#include <zyqcore/encrypt.h>
#include <zyqcore/guid.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/variant.h>

#include "storage/marker_file.h"
#include "storage/table_options.h"
#include "storage/system_table_timestamps.h"

namespace folderstore {
namespace {

namespace fs = std::filesystem;
using test_support::ReadAll;
using test_support::Widen;

class MarkerTest : public ::testing::Test {
 protected:
  std::wstring Folder() const { return Widen(folder_.path()); }
  std::string Path(const char* name) const { return folder_.path() + "/" + name; }
  test_support::TempFolder folder_;
};

// The bytes of one variant in its stream form.
std::vector<BYTE> VariantBytes(const Variant& value) {
  ComPtr<IStream> stream;
  EXPECT_EQ(S_OK, CreateMemoryStream(stream.put()));
  EXPECT_EQ(S_OK, value.Write(stream.get(), false));
  STATSTG stat = {};
  stream->Stat(&stat, 1);
  std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  return bytes;
}

TEST_F(MarkerTest, NewFormatsHoldTheirNumberAloneAndOldOnesTheEncipheredGuid) {
  const GUID guid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_EQ(S_OK, MarkerFile::Write(Folder().c_str(), 5, guid));
  EXPECT_EQ(ReadAll(Path("gdb")), (std::vector<uint8_t>{5, 0, 0, 0}));

  ASSERT_EQ(S_OK, MarkerFile::Write(Folder().c_str(), 3, guid));
  const std::vector<uint8_t> bytes = ReadAll(Path("gdb"));
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 3);
  // The GUID's text is not in the clear, and it comes back.
  const std::string raw(bytes.begin(), bytes.end());
  EXPECT_EQ(raw.find("12345678"), std::string::npos);
  std::vector<BYTE> loaded;
  ASSERT_EQ(S_OK, MarkerFile::Load(Folder().c_str(), loaded));
  fgdbVersion format = 0;
  GUID back = GUID_NULL;
  ASSERT_EQ(S_OK, MarkerFile::Parse(loaded, format, back));
  EXPECT_EQ(format, 3);
  EXPECT_EQ(back, guid);
}

TEST_F(MarkerTest, DamagedMarkersAreRefusedAndUndecipherableGuidsLeftNull) {
  struct Case {
    std::vector<BYTE> bytes;
    HRESULT result;
  };
  std::vector<BYTE> oddBytes = {2, 0, 0, 0};
  {
    // A byte array of odd length deciphers into no text.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
    Variant value;
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = array;
    const std::vector<BYTE> variant = VariantBytes(value);
    oddBytes.insert(oddBytes.end(), variant.begin(), variant.end());
  }
  std::vector<BYTE> notAGuid = {2, 0, 0, 0};
  {
    Variant value;
    ASSERT_EQ(S_OK, Encrypt::EncryptString(L"not a guid", &value));
    const std::vector<BYTE> variant = VariantBytes(value);
    notAGuid.insert(notAGuid.end(), variant.begin(), variant.end());
  }
  std::vector<BYTE> truncated = notAGuid;
  truncated.resize(truncated.size() - 3);
  const Case cases[] = {
      {{5, 0, 0}, E_FAIL},                 // shorter than its number
      {{6, 0, 0, 0}, E_FAIL},              // a format beyond 5
      {{0, 0, 0, 0}, E_FAIL},              // and below 1
      {{0xFF, 0xFF, 0xFF, 0xFF}, E_FAIL},  // -1
      {{5, 0, 0, 0, 0xDE, 0xAD}, S_OK},    // another writer's longer marker
      {{2, 0, 0, 0, 0, 0}, S_OK},          // an empty variant: no GUID
      {oddBytes, S_OK},
      {notAGuid, S_OK},
  };
  for (const Case& c : cases) {
    fgdbVersion format = -7;
    GUID guid = {1, 1, 1, {1}};
    EXPECT_EQ(MarkerFile::Parse(c.bytes, format, guid), c.result) << c.bytes.size();
    if (c.result == S_OK) {
      EXPECT_EQ(format, c.bytes[0]);
      EXPECT_EQ(guid, GUID_NULL);
    } else {
      EXPECT_EQ(format, -7);
    }
  }
  fgdbVersion format = 0;
  GUID guid = GUID_NULL;
  EXPECT_TRUE(FAILED(MarkerFile::Parse(truncated, format, guid)));
  std::vector<BYTE> none;
  EXPECT_TRUE(FAILED(MarkerFile::Load(Folder().c_str(), none)));
}

TEST_F(MarkerTest, CountersStartAtMinusOneAndRiseOneAtATimeForEveryReader) {
  SystemTableTimestamps writer;
  ASSERT_EQ(S_OK, writer.Create(Folder().c_str()));
  EXPECT_EQ(ReadAll(Path("timestamps")), std::vector<uint8_t>(400, 0xFF));
  SystemTableTimestamps reader;
  ASSERT_EQ(S_OK, reader.Open(Folder().c_str()));
  EXPECT_FALSE(reader.IsReadOnly());
  ASSERT_EQ(S_OK, writer.IncrementTimeStamp(1));
  ASSERT_EQ(S_OK, writer.IncrementTimeStamp(100));
  ASSERT_EQ(S_OK, writer.IncrementTimeStamp(100));
  LONG value = 0;
  ASSERT_EQ(S_OK, reader.GetTimeStamp(100, value));  // read anew: another writer's change is seen
  EXPECT_EQ(value, 1);
  ASSERT_EQ(S_OK, reader.GetTimeStamp(1, value));
  EXPECT_EQ(value, 0);
  ASSERT_EQ(S_OK, reader.GetTimeStamp(2, value));
  EXPECT_EQ(value, -1);
  const std::vector<uint8_t> bytes = ReadAll(Path("timestamps"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 396, bytes.end()),
            (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(E_INVALIDARG, reader.GetTimeStamp(0, value));
  EXPECT_EQ(E_INVALIDARG, writer.IncrementTimeStamp(101));
  reader.Close();
  EXPECT_EQ(E_FAIL, reader.GetTimeStamp(1, value));
}

TEST_F(MarkerTest, AMissingCounterFileIsCreatedAndARefusedOneLeavesThemReadOnly) {
  SystemTableTimestamps stamps;
  ASSERT_EQ(S_OK, stamps.Open(Folder().c_str()));
  EXPECT_TRUE(fs::exists(Path("timestamps")));
  stamps.Close();
  // A folder of that name refuses writing: the geodatabase still opens, without counters.
  fs::remove(Path("timestamps"));
  fs::create_directory(Path("timestamps"));
  SystemTableTimestamps refused;
  EXPECT_TRUE(SUCCEEDED(refused.Open(Folder().c_str())));
  EXPECT_TRUE(refused.IsReadOnly());
  LONG value = 0;
  EXPECT_TRUE(FAILED(refused.GetTimeStamp(1, value)));
  EXPECT_EQ(E_FAIL, refused.IncrementTimeStamp(1));
  // A folder that does not exist: no file, read-only, S_FALSE.
  SystemTableTimestamps nowhere;
  EXPECT_EQ(S_FALSE, nowhere.Open(Widen(folder_.path() + "/missing").c_str()));
  EXPECT_TRUE(nowhere.IsReadOnly());
}

}  // namespace
}  // namespace folderstore
