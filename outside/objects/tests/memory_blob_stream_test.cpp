#include <cstring>

#include <interfaces/objects/memory_blob_stream.h>
#include <interfaces/system/clone.h>
#include <zyqcore/variant.h>

#include "objects_fixture.h"

namespace {

class MemoryBlobStreamTest : public ObjectsTest {};

std::vector<BYTE> Content(IMemoryBlobStream* blob) {
  BYTE* memory = nullptr;
  ULONG size = 0;
  EXPECT_EQ(blob->get_Memory(&memory, &size), S_OK);
  return memory ? std::vector<BYTE>(memory, memory + size) : std::vector<BYTE>();
}

TEST_F(MemoryBlobStreamTest, LentBlocksStayTheLendersAndOwnedBlocksAreFreed) {
  ComPtr<IMemoryBlobStream> blob = New<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_TRUE(blob);
  // A lent block: the stream hands back the very address and never frees or resizes it.
  BYTE lent[24] = {1, 2, 3};
  ASSERT_EQ(blob->AttachToMemory(lent, sizeof lent, FALSE), S_OK);
  BYTE* memory = nullptr;
  ULONG size = 0;
  ASSERT_EQ(blob->get_Memory(&memory, &size), S_OK);
  EXPECT_EQ(memory, lent);
  EXPECT_EQ(size, 24u);
  ASSERT_EQ(blob->put_Size(26), S_OK);
  ASSERT_EQ(blob->get_Memory(&memory, &size), S_OK);
  EXPECT_NE(memory, lent);
  EXPECT_EQ(std::vector<BYTE>(memory, memory + 4), (std::vector<BYTE>{1, 2, 3, 0}));
  EXPECT_EQ(memory[25], 0);

  // An owned block is freed by the stream (the sanitizer reports it otherwise).
  auto* owned = static_cast<BYTE*>(CoTaskMemAlloc(8));
  std::memset(owned, 7, 8);
  ASSERT_EQ(blob->AttachToMemory(owned, 8, TRUE), S_OK);
  ASSERT_EQ(blob->put_Size(3), S_OK);
  EXPECT_EQ(Content(blob.get()), (std::vector<BYTE>{7, 7, 7}));
  ASSERT_EQ(blob->put_Size(0), S_OK);
  ASSERT_EQ(blob->get_Memory(&memory, &size), S_OK);
  EXPECT_EQ(memory, nullptr);
  EXPECT_EQ(size, 0u);

  EXPECT_EQ(blob->AttachToMemory(nullptr, 4, FALSE), E_POINTER);
  EXPECT_EQ(blob->ImportFromMemory(nullptr, 4), E_POINTER);
  EXPECT_EQ(blob->get_Memory(nullptr, &size), E_POINTER);
}

TEST_F(MemoryBlobStreamTest, ImportFromItsOwnBlockCopiesFirst) {
  ComPtr<IMemoryBlobStream> blob = New<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_TRUE(blob);
  const BYTE bytes[] = {10, 20, 30, 40};
  ASSERT_EQ(blob->ImportFromMemory(bytes, 4), S_OK);
  BYTE* memory = nullptr;
  ULONG size = 0;
  ASSERT_EQ(blob->get_Memory(&memory, &size), S_OK);
  ASSERT_EQ(blob->ImportFromMemory(memory + 1, 2), S_OK);
  EXPECT_EQ(Content(blob.get()), (std::vector<BYTE>{20, 30}));
}

TEST_F(MemoryBlobStreamTest, ByteArrayVariantsInAndOut) {
  ComPtr<IMemoryBlobStreamVariant> blob = New<IMemoryBlobStreamVariant>(CLSID_MemoryBlobStream);
  ASSERT_TRUE(blob);
  // Bounds that do not start at zero still give every byte.
  SAFEARRAYBOUND bound{3, 5};
  Variant bytes;
  bytes.vt = VT_ARRAY | VT_UI1;
  bytes.parray = SafeArrayCreate(VT_UI1, 1, &bound);
  for (LONG i = 5; i < 8; ++i) {
    BYTE b = static_cast<BYTE>(i * 2);
    ASSERT_EQ(SafeArrayPutElement(bytes.parray, &i, &b), S_OK);
  }
  ASSERT_EQ(blob->ImportFromVariant(bytes), S_OK);
  EXPECT_EQ(Content(QueryAs<IMemoryBlobStream>(blob.get()).get()), (std::vector<BYTE>{10, 12, 14}));

  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_ARRAY | VT_UI1;
  byRef.pparray = &bytes.parray;
  ASSERT_EQ(blob->ImportFromVariant(byRef), S_OK);

  Variant out(int32_t{5});  // the target is cleared first
  ASSERT_EQ(blob->ExportToVariant(&out), S_OK);
  ASSERT_EQ(out.vt, VT_ARRAY | VT_UI1);
  LONG lower = -1, upper = -1;
  ASSERT_EQ(SafeArrayGetLBound(out.parray, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(out.parray, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  ASSERT_EQ(upper, 2);
  std::vector<BYTE> exported(3);
  for (LONG i = 0; i < 3; ++i) {
    ASSERT_EQ(SafeArrayGetElement(out.parray, &i, &exported[static_cast<size_t>(i)]), S_OK);
  }
  EXPECT_EQ(exported, (std::vector<BYTE>{10, 12, 14}));

  // Values that are no one-dimensional byte array are refused.
  SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
  Variant twoDimensions;
  twoDimensions.vt = VT_ARRAY | VT_UI1;
  twoDimensions.parray = SafeArrayCreate(VT_UI1, 2, square);
  Variant longs;
  longs.vt = VT_ARRAY | VT_I4;
  longs.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  for (const Variant* bad : {&twoDimensions, &longs})
    EXPECT_EQ(blob->ImportFromVariant(*bad), E_INVALIDARG);
  EXPECT_EQ(blob->ImportFromVariant(Variant(L"bytes")), E_INVALIDARG);
  EXPECT_EQ(Content(QueryAs<IMemoryBlobStream>(blob.get()).get()), (std::vector<BYTE>{10, 12, 14}));

  // An empty stream exports an empty array.
  ASSERT_EQ(QueryAs<IMemoryBlobStream>(blob.get())->put_Size(0), S_OK);
  Variant none;
  ASSERT_EQ(blob->ExportToVariant(&none), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(none.parray, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1);
}

TEST_F(MemoryBlobStreamTest, StreamFormAndCloneCopyTheBytes) {
  ComPtr<IMemoryBlobStream> blob = New<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_TRUE(blob);
  BYTE lent[] = {0, 0xFF, 0, 0x80};
  ASSERT_EQ(blob->AttachToMemory(lent, sizeof lent, FALSE), S_OK);
  ComPtr<IMemoryBlobStream> loaded;
  ASSERT_EQ(Load(Image(blob.get()), &loaded), S_OK);
  EXPECT_EQ(Content(loaded.get()), (std::vector<BYTE>{0, 0xFF, 0, 0x80}));

  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(blob.get())->Clone(copy.put()), S_OK);
  ComPtr<IMemoryBlobStream> copied = QueryAs<IMemoryBlobStream>(copy.get());
  ASSERT_TRUE(copied);
  BYTE* memory = nullptr;
  ULONG size = 0;
  ASSERT_EQ(copied->get_Memory(&memory, &size), S_OK);
  EXPECT_NE(memory, lent);
  ASSERT_EQ(blob->put_Size(0), S_OK);
  ASSERT_EQ(Load(Image(blob.get()), &loaded), S_OK);
  EXPECT_TRUE(Content(loaded.get()).empty());
}

}  // namespace
