#include <ids/objects/set.h>
#include <interfaces/objects/array.h>
#include <interfaces/objects/uid.h>
#include <interfaces/system/clone.h>

#include "objects_fixture.h"

namespace {

class ArrayTest : public ObjectsTest {};

TEST_F(ArrayTest, ObjectArrayPositionsNullEntriesAndBounds) {
  ComPtr<IArray> array = New<IArray>(CLSID_Array);
  ComPtr<IUnknown> a = New<IUnknown>(CLSID_UID), b = New<IUnknown>(CLSID_UID);
  ASSERT_TRUE(array && a && b);
  ASSERT_EQ(array->Add(a.get()), S_OK);
  ASSERT_EQ(array->Add(nullptr), S_OK);
  ASSERT_EQ(array->Insert(0, b.get()), S_OK);  // b, a, null
  LONG count = 0;
  ASSERT_EQ(array->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  ComPtr<IUnknown> got;
  ASSERT_EQ(array->get_Element(0, got.put()), S_OK);
  EXPECT_EQ(got.get(), b.get());
  ASSERT_EQ(array->get_Element(2, got.put()), S_OK);
  EXPECT_EQ(got.get(), nullptr);

  struct Case {
    LONG index;
    HRESULT get, insert, remove;
  };
  const Case cases[] = {{-1, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG},
                        {3, E_INVALIDARG, S_OK, E_INVALIDARG},  // the count itself appends
                        {5, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG}};
  for (const Case& c : cases) {
    EXPECT_EQ(array->get_Element(c.index, got.put()), c.get) << c.index;
    EXPECT_EQ(array->Insert(c.index, nullptr), c.insert) << c.index;
    if (SUCCEEDED(c.insert)) {
      ASSERT_EQ(array->Remove(c.index), S_OK);
    }
    EXPECT_EQ(array->Remove(c.index), c.remove) << c.index;
  }
  ASSERT_EQ(array->Remove(0), S_OK);
  ASSERT_EQ(array->get_Element(0, got.put()), S_OK);
  EXPECT_EQ(got.get(), a.get());
  EXPECT_EQ(array->get_Element(0, nullptr), E_POINTER);
}

TEST_F(ArrayTest, ObjectArrayStreamFormKeepsNullsNestedObjectsAndElementType) {
  ComPtr<IArray> array = New<IArray>(CLSID_Array);
  ComPtr<IUIDAdmin> uid = New<IUIDAdmin>(CLSID_UID);
  ComPtr<ILongArray> numbers = New<ILongArray>(CLSID_LongArray);
  ASSERT_TRUE(array && uid && numbers);
  ASSERT_EQ(uid->put_GUID(&CLSID_Set), S_OK);
  ASSERT_EQ(numbers->Add(9), S_OK);
  ASSERT_EQ(array->Add(nullptr), S_OK);
  ASSERT_EQ(array->Add(uid.get()), S_OK);
  ASSERT_EQ(array->Add(numbers.get()), S_OK);
  ComPtr<IXMLArray> xml = QueryAs<IXMLArray>(array.get());
  ASSERT_TRUE(xml);
  ASSERT_EQ(xml->put_ElementTypeName(BString(L"Index")), S_OK);
  ASSERT_EQ(xml->put_ElementNamespace(BString(L"http://example.org/ns")), S_OK);

  ComPtr<IArray> loaded;
  ASSERT_EQ(Load(Image(array.get()), &loaded), S_OK);
  LONG count = 0;
  ASSERT_EQ(loaded->get_Count(&count), S_OK);
  ASSERT_EQ(count, 3);
  ComPtr<IUnknown> entry;
  ASSERT_EQ(loaded->get_Element(0, entry.put()), S_OK);
  EXPECT_EQ(entry.get(), nullptr);
  ASSERT_EQ(loaded->get_Element(1, entry.put()), S_OK);
  ComPtr<IUIDAdmin> loadedUid = QueryAs<IUIDAdmin>(entry.get());
  ASSERT_TRUE(loadedUid);
  GUID read = GUID_NULL;
  ASSERT_EQ(loadedUid->get_GUID(&read), S_OK);
  EXPECT_EQ(read, CLSID_Set);
  ASSERT_EQ(loaded->get_Element(2, entry.put()), S_OK);
  ComPtr<ILongArray> loadedNumbers = QueryAs<ILongArray>(entry.get());
  ASSERT_TRUE(loadedNumbers);
  LONG value = 0;
  ASSERT_EQ(loadedNumbers->get_Element(0, &value), S_OK);
  EXPECT_EQ(value, 9);
  BString type, ns;
  ASSERT_EQ(QueryAs<IXMLArray>(loaded.get())->get_ElementTypeName(&type), S_OK);
  ASSERT_EQ(QueryAs<IXMLArray>(loaded.get())->get_ElementNamespace(&ns), S_OK);
  EXPECT_STREQ(type.get(), L"Index");
  EXPECT_STREQ(ns.get(), L"http://example.org/ns");
}

TEST_F(ArrayTest, ObjectThatCannotPersistFailsTheSave) {
  ComPtr<IArray> array = New<IArray>(CLSID_Array);
  ComPtr<IUnknown> set = New<IUnknown>(CLSID_Set);  // a set has no stream form
  ASSERT_TRUE(array && set);
  ASSERT_EQ(array->Add(set.get()), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  EXPECT_TRUE(FAILED(SaveObject(array.get(), stream.get(), TRUE)));
}

TEST_F(ArrayTest, LongArrayEditsAndStreamForm) {
  ComPtr<ILongArray> array = New<ILongArray>(CLSID_LongArray);
  ASSERT_TRUE(array);
  for (LONG v : {3, -2147483647 - 1, 2147483647}) ASSERT_EQ(array->Add(v), S_OK);
  ASSERT_EQ(array->Insert(1, 0), S_OK);
  ASSERT_EQ(array->put_Element(0, -3), S_OK);
  ASSERT_EQ(array->Remove(3), S_OK);  // -3, 0, INT_MIN
  EXPECT_EQ(array->put_Element(3, 1), E_INVALIDARG);
  EXPECT_EQ(array->Insert(4, 1), E_INVALIDARG);
  LONG value = 99;
  EXPECT_EQ(array->get_Element(-1, &value), E_INVALIDARG);
  EXPECT_EQ(value, 0);

  ComPtr<ILongArray> loaded;
  ASSERT_EQ(Load(Image(array.get()), &loaded), S_OK);
  std::vector<LONG> values;
  LONG count = 0;
  ASSERT_EQ(loaded->get_Count(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    ASSERT_EQ(loaded->get_Element(i, &value), S_OK);
    values.push_back(value);
  }
  EXPECT_EQ(values, (std::vector<LONG>{-3, 0, -2147483647 - 1}));
  ASSERT_EQ(loaded->RemoveAll(), S_OK);
  ASSERT_EQ(Load(Image(loaded.get()), &loaded), S_OK);
  ASSERT_EQ(loaded->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(ArrayTest, StringArrayKeepsNullEmptyAndEmbeddedNuls) {
  ComPtr<IStringArray> array = New<IStringArray>(CLSID_StringArray);
  ASSERT_TRUE(array);
  const wchar_t embedded[] = {L'x', L'\0', L'y', L'\0'};
  ASSERT_EQ(array->Add(nullptr), S_OK);
  ASSERT_EQ(array->Add(BString(L"")), S_OK);
  ASSERT_EQ(array->Add(BString(embedded, 4)), S_OK);
  ASSERT_EQ(array->Insert(0, BString(L"first")), S_OK);
  ASSERT_EQ(array->put_Element(0, BString(L"FIRST")), S_OK);
  EXPECT_EQ(array->put_Element(4, nullptr), E_INVALIDARG);

  ComPtr<IStringArray> loaded;
  ASSERT_EQ(Load(Image(array.get()), &loaded), S_OK);
  LONG count = 0;
  ASSERT_EQ(loaded->get_Count(&count), S_OK);
  ASSERT_EQ(count, 4);
  BString text;
  ASSERT_EQ(loaded->get_Element(0, &text), S_OK);
  EXPECT_STREQ(text.get(), L"FIRST");
  ASSERT_EQ(loaded->get_Element(1, &text), S_OK);
  EXPECT_EQ(text.get(), nullptr);
  ASSERT_EQ(loaded->get_Element(2, &text), S_OK);
  ASSERT_NE(text.get(), nullptr);
  EXPECT_EQ(text.length(), 0u);
  ASSERT_EQ(loaded->get_Element(3, &text), S_OK);
  ASSERT_EQ(text.length(), 4u);
  EXPECT_EQ(std::wmemcmp(text.get(), embedded, 4), 0);
}

// The exact own data of both value lists (version, count, then 4-byte integers or string records:
// a 4-byte character count and the 4-byte characters, 0xFFFFFFFF for a null text), the size they
// announce for it, and when they count as changed.
TEST_F(ArrayTest, ValueListsWriteTheirExactFormAndTrackChanges) {
  auto append = [](std::vector<BYTE>& bytes, const void* data, size_t size) {
    const BYTE* at = static_cast<const BYTE*>(data);
    bytes.insert(bytes.end(), at, at + size);
  };
  const SHORT version = 1;
  const int32_t count = 2, first = 7, second = -1;
  std::vector<BYTE> longForm;
  append(longForm, &version, sizeof version);
  append(longForm, &count, sizeof count);
  append(longForm, &first, sizeof first);
  append(longForm, &second, sizeof second);
  const wchar_t text[] = L"ab";
  const uint32_t textChars = 2, nullText = 0xFFFFFFFFu;
  std::vector<BYTE> stringForm;
  append(stringForm, &version, sizeof version);
  append(stringForm, &count, sizeof count);
  append(stringForm, &textChars, sizeof textChars);
  append(stringForm, text, textChars * sizeof(wchar_t));
  append(stringForm, &nullText, sizeof nullText);

  ComPtr<ILongArray> longs = New<ILongArray>(CLSID_LongArray);
  ComPtr<IStringArray> texts = New<IStringArray>(CLSID_StringArray);
  ASSERT_TRUE(longs && texts);
  ComPtr<IPersistStream> longStream = QueryAs<IPersistStream>(longs.get());
  ComPtr<IPersistStream> textStream = QueryAs<IPersistStream>(texts.get());
  ASSERT_TRUE(longStream && textStream);
  EXPECT_EQ(longStream->IsDirty(), S_FALSE);
  EXPECT_EQ(textStream->IsDirty(), S_FALSE);
  ASSERT_EQ(longs->Add(first), S_OK);
  ASSERT_EQ(longs->Add(second), S_OK);
  ASSERT_EQ(texts->Add(BString(text)), S_OK);
  ASSERT_EQ(texts->Add(nullptr), S_OK);

  struct Case {
    const char* name;
    GUID clsid;
    IPersistStream* object;
    const std::vector<BYTE>& form;
  };
  for (const Case& c : {Case{"LongArray", CLSID_LongArray, longStream.get(), longForm},
                        Case{"StringArray", CLSID_StringArray, textStream.get(), stringForm}}) {
    EXPECT_EQ(c.object->IsDirty(), S_OK) << c.name;
    ULARGE_INTEGER size{};
    ASSERT_EQ(c.object->GetSizeMax(&size), S_OK) << c.name;
    EXPECT_EQ(size.QuadPart, c.form.size()) << c.name;
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
    ASSERT_EQ(c.object->Save(stream.get(), FALSE), S_OK) << c.name;
    EXPECT_EQ(Bytes(stream.get()), c.form) << c.name;
    EXPECT_EQ(c.object->IsDirty(), S_OK) << c.name;  // saved without clearing
    ASSERT_EQ(c.object->Save(stream.get(), TRUE), S_OK) << c.name;
    EXPECT_EQ(c.object->IsDirty(), S_FALSE) << c.name;
    EXPECT_EQ(LoadOwn(c.clsid, c.form), S_OK) << c.name;
  }
  // An edit marks the list changed and a load of its own form clears the mark.
  ASSERT_EQ(longs->RemoveAll(), S_OK);
  EXPECT_EQ(longStream->IsDirty(), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ASSERT_EQ(ZyqStreamWrite(stream.get(), longForm.data(), static_cast<ULONG>(longForm.size())),
            S_OK);
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(longStream->Load(stream.get()), S_OK);
  EXPECT_EQ(longStream->IsDirty(), S_FALSE);
  LONG value = 0;
  ASSERT_EQ(longs->get_Element(1, &value), S_OK);
  EXPECT_EQ(value, second);
}

TEST_F(ArrayTest, ClonesAreIndependentCopies) {
  ComPtr<IStringArray> array = New<IStringArray>(CLSID_StringArray);
  ASSERT_TRUE(array);
  ASSERT_EQ(array->Add(BString(L"a")), S_OK);
  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(array.get())->Clone(copy.put()), S_OK);
  ComPtr<IStringArray> copied = QueryAs<IStringArray>(copy.get());
  ASSERT_TRUE(copied);
  ASSERT_EQ(copied->Add(BString(L"b")), S_OK);
  LONG count = 0;
  ASSERT_EQ(array->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
}

}  // namespace
