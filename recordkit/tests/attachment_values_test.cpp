// The attachment description and data objects through the registry: their stream and XML forms,
// and the filling from an attachment, with the content kept or written to a file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <interfaces/geodatabase/attachments.h>
#include <interfaces/geodatabase/version_support.h>
#include <platform/bstring.h>
#include <test_support/persisted_forms.h>

#include "recordkit_library.h"

namespace recordkit {

namespace {

// An attachment as the attachment manager would hand it out: fixed texts and numbers, and the
// bytes in a memory blob stream.
class FakeAttachment final : public IAttachment {
 public:
  FakeAttachment(const wchar_t* name, const wchar_t* contentType, const std::string& bytes,
                 bool withData)
      : name_(name), contentType_(contentType) {
    if (!withData) return;
    data_ = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    if (data_)
      data_->ImportFromMemory(reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<ULONG>(bytes.size()));
  }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid != IID_IUnknown && riid != IID_IAttachment) return E_NOINTERFACE;
    *object = static_cast<IAttachment*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT get_AttachmentID(LONG* id) override { return *id = 7, S_OK; }
  HRESULT get_GlobalID(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ParentID(LONG* id) override { return *id = 3, S_OK; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* name) override { return *name = name_.copy(), S_OK; }
  HRESULT put_ContentType(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ContentType(BSTR* type) override { return *type = contentType_.copy(), S_OK; }
  HRESULT get_Size(LONG* size) override { return *size = 5, S_OK; }
  HRESULT putref_Data(IMemoryBlobStream*) override { return E_NOTIMPL; }
  HRESULT get_Data(IMemoryBlobStream** data) override {
    *data = data_.get();
    if (*data) (*data)->AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> count_{1};
  BString name_;
  BString contentType_;
  ComPtr<IMemoryBlobStream> data_;
};

ComPtr<IAttachment> MakeAttachment(const wchar_t* name, const wchar_t* contentType,
                                   bool withData = true) {
  return ComPtr<IAttachment>::Adopt(new FakeAttachment(name, contentType, "hello", withData));
}

std::string BytesOf(IAttachmentData* data) {
  SAFEARRAY* bytes = nullptr;
  if (FAILED(data->get_Data(&bytes)) || !bytes) return "<none>";
  std::string text(static_cast<const char*>(bytes->pvData), bytes->rgsabound[0].cElements);
  SafeArrayDestroy(bytes);
  return text;
}

std::wstring TextOf(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

class AttachmentValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.registered(), S_OK);
    folder_ =
        std::filesystem::temp_directory_path() / ("attachvalues_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  RegisteredRecordkit library_;
  std::filesystem::path folder_;
};

TEST_F(AttachmentValuesTest, DescriptionTakesTheAttachmentAndRoundTripsThroughStreamAndXml) {
  auto info = Create<IAttachmentInfoImpl>(CLSID_AttachmentInfo);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Init(nullptr), E_POINTER);
  ASSERT_EQ(info->Init(MakeAttachment(L"photo.jpg", L"image/jpeg").get()), S_OK);
  auto persist = QueryAs<IPersistStream>(info.get());
  EXPECT_EQ(persist->IsDirty(), S_OK);

  ComPtr<IStream> stream = test_support::StreamOf("");
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  auto copy = Create<IPersistStream>(CLSID_AttachmentInfo);
  ASSERT_EQ(copy->Load(test_support::StreamOf(test_support::StreamContents(stream.get())).get()),
            S_OK);
  auto read = QueryAs<IAttachmentInfo>(copy.get());
  LONG id = 0, parent = 0, size = 0;
  BString name, type;
  read->get_AttachmentID(&id);
  read->get_ParentID(&parent);
  read->get_Size(&size);
  read->get_Name(&name);
  read->get_ContentType(&type);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(parent, 3);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(TextOf(name), L"photo.jpg");
  EXPECT_EQ(TextOf(type), L"image/jpeg");

  // A later stream version is refused and leaves the object as it was.
  std::string future = test_support::StreamContents(stream.get());
  future[0] = 2;
  EXPECT_EQ(copy->Load(test_support::StreamOf(future).get()), E_FAIL);
  read->get_AttachmentID(&id);
  EXPECT_EQ(id, 7);

  // An empty name writes no Name element but always a ContentType.
  auto bare = Create<IUnknown>(CLSID_AttachmentInfo);
  HRESULT hr = E_FAIL;
  std::string xml = test_support::WriteXmlText(bare.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(xml.find("<Name"), std::string::npos);
  EXPECT_NE(xml.find("ContentType"), std::string::npos);
  ComPtr<IUnknown> back;
  ASSERT_EQ(test_support::ReadXmlText(test_support::WriteXmlText(info.get(), &hr), &back), S_OK);
  auto backInfo = QueryAs<IAttachmentInfo>(back.get());
  ASSERT_TRUE(backInfo);
  backInfo->get_Name(&name);
  backInfo->get_ParentID(&parent);
  EXPECT_EQ(TextOf(name), L"photo.jpg");
  EXPECT_EQ(parent, 3);
}

TEST_F(AttachmentValuesTest, DataKeepsBytesAndRoundTrips) {
  auto data = Create<IAttachmentDataImpl>(CLSID_AttachmentData);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Init(nullptr), E_INVALIDARG);
  auto values = QueryAs<IAttachmentData>(data.get());
  EXPECT_EQ(data->Init(MakeAttachment(L"a.txt", L"text/plain", false).get()), S_FALSE);
  ComPtr<IAttachmentInfo> info;
  values->get_AttachmentInfo(info.put());
  EXPECT_TRUE(info);
  EXPECT_EQ(BytesOf(values.get()), "<none>");

  ASSERT_EQ(data->InitEx(MakeAttachment(L"a.txt", L"text/plain").get(), ovixTransportTypeEmbedded,
                         nullptr, nullptr),
            S_OK);
  EXPECT_EQ(BytesOf(values.get()), "hello");

  ComPtr<IStream> stream = test_support::StreamOf("");
  ASSERT_EQ(QueryAs<IPersistStream>(data.get())->Save(stream.get(), TRUE), S_OK);
  const std::string saved = test_support::StreamContents(stream.get());
  auto copy = Create<IPersistStream>(CLSID_AttachmentData);
  ASSERT_EQ(copy->Load(test_support::StreamOf(saved).get()), S_OK);
  EXPECT_EQ(BytesOf(QueryAs<IAttachmentData>(copy.get()).get()), "hello");

  // A byte count beyond what the stream holds is refused before any array is made.
  std::string lying = saved;
  lying[5] = '\x7f';
  EXPECT_EQ(copy->Load(test_support::StreamOf(lying).get()), E_FAIL);

  ComPtr<IUnknown> back;
  HRESULT hr = E_FAIL;
  ASSERT_EQ(test_support::ReadXmlText(test_support::WriteXmlText(data.get(), &hr), &back), S_OK);
  auto backData = QueryAs<IAttachmentData>(back.get());
  ASSERT_TRUE(backData);
  EXPECT_EQ(BytesOf(backData.get()), "hello");
  ComPtr<IAttachmentInfo> backInfo;
  backData->get_AttachmentInfo(backInfo.put());
  EXPECT_TRUE(backInfo);

  // Bytes that a 32-bit count cannot describe are refused before anything is written (the array
  // only claims the size while the save runs).
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(values->put_Data(bytes), S_OK);
  bytes->rgsabound[0].cElements = 0x80000000u;
  ComPtr<IStream> refused = test_support::StreamOf("");
  const HRESULT saved2GiB = QueryAs<IPersistStream>(data.get())->Save(refused.get(), TRUE);
  bytes->rgsabound[0].cElements = 4;
  EXPECT_EQ(saved2GiB, DISP_E_OVERFLOW);
  EXPECT_EQ(test_support::StreamContents(refused.get()), "");
}

// With URL transport the bytes go to a file in the caller's folder, named with an extension from
// the content type or else from the name; an unsafe or absent extension leaves the file without
// one.
TEST_F(AttachmentValuesTest, UrlTransportWritesTheFileAndNamesIt) {
  struct Case {
    const wchar_t* name;
    const wchar_t* contentType;
    const wchar_t* prefix;
    std::wstring file;
  };
  const Case cases[] = {
      {L"x.bin", L"image/png", L"", L"out.png"},
      {L"report.v2.doc", L"application/x-unknown", L"http://host/files/", L"out.doc"},
      {L".hidden", L"", L"", L"out"},
      {L"noext", L"", L"", L"out"},
      {L"evil./../../etc", L"", L"", L"out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    auto data = Create<IAttachmentDataImpl>(CLSID_AttachmentData);
    BString path((folder_ / "out").wstring().c_str());
    BString prefix(c.prefix);
    ASSERT_EQ(data->InitEx(MakeAttachment(c.name, c.contentType).get(), ovixTransportTypeUrl, path,
                           prefix),
              S_OK);
    auto values = QueryAs<IAttachmentData>(data.get());
    EXPECT_EQ(BytesOf(values.get()), "<none>");
    const std::filesystem::path written = folder_ / c.file;
    std::ifstream file(written, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "hello");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              1);
    BString url;
    values->get_URL(&url);
    EXPECT_EQ(TextOf(url), *c.prefix ? std::wstring(c.prefix) + c.file : written.wstring());
  }
  auto data = Create<IAttachmentDataImpl>(CLSID_AttachmentData);
  BString missing((folder_ / "no" / "such" / "out").wstring().c_str());
  EXPECT_EQ(
      data->InitEx(MakeAttachment(L"a.txt", L"").get(), ovixTransportTypeUrl, missing, nullptr),
      E_FAIL);
  EXPECT_EQ(QueryAs<IPersistStream>(data.get())->IsDirty(), S_FALSE);
}

TEST_F(AttachmentValuesTest, OlderStreamsAndSparseDocumentsReadAsResetValues) {
  // A version-1 data stream: no bytes, an absent description, and no URL or transport type.
  const std::string version1 = std::string("\x01\x00", 2) + std::string(4 + 16 + 4, '\0');
  auto data = Create<IAttachmentData>(CLSID_AttachmentData);
  BString url(L"http://old");
  data->put_URL(url);
  data->put_TransportType(ovixTransportTypeUrl);
  ASSERT_EQ(QueryAs<IPersistStream>(data.get())->Load(test_support::StreamOf(version1).get()),
            S_OK);
  ovixTransportType type = ovixTransportTypeUrl;
  data->get_TransportType(&type);
  data->get_URL(&url);
  EXPECT_EQ(type, ovixTransportTypeEmbedded);
  EXPECT_EQ(TextOf(url), L"");

  // An empty data object writes only its transport type.
  HRESULT hr = E_FAIL;
  const std::string xml = test_support::WriteXmlText(data.get(), &hr);
  ASSERT_EQ(hr, S_OK);
  for (const char* absent : {"<Data", "<AttachmentInfo", "<URL"})
    EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
  EXPECT_NE(xml.find("ovixTransportTypeEmbedded"), std::string::npos);

  // A description document without Size reads Size 0.
  auto info = Create<IAttachmentInfoImpl>(CLSID_AttachmentInfo);
  info->Init(MakeAttachment(L"a.txt", L"text/plain").get());
  std::string text = test_support::WriteXmlText(info.get(), &hr);
  const size_t start = text.find("<Size"), end = text.find("</Size>");
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos);
  text.erase(start, end + 7 - start);
  ComPtr<IUnknown> back;
  ASSERT_EQ(test_support::ReadXmlText(text, &back), S_OK);
  LONG size = -1, id = 0;
  QueryAs<IAttachmentInfo>(back.get())->get_Size(&size);
  QueryAs<IAttachmentInfo>(back.get())->get_AttachmentID(&id);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(id, 7);
}

TEST_F(AttachmentValuesTest, ReleasesBeforeTheFourthCannotHoldThem) {
  for (const CLSID* clsid : {&CLSID_AttachmentInfo, &CLSID_AttachmentData}) {
    auto support = Create<IDocumentVersionSupport>(*clsid);
    ASSERT_TRUE(support);
    VARIANT_BOOL supported = VARIANT_TRUE;
    support->IsSupportedAtVersion(static_cast<ovixTarvolaVersion>(3), &supported);
    EXPECT_EQ(supported, VARIANT_FALSE);
    support->IsSupportedAtVersion(static_cast<ovixTarvolaVersion>(4), &supported);
    EXPECT_EQ(supported, VARIANT_TRUE);
  }
}

}  // namespace

}  // namespace recordkit
