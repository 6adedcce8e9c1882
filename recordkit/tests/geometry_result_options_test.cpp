// Geometry result options: five values kept as given, their 30-byte stream form, the XML form
// that always starts from the initial values, and the release checks.
#include <interfaces/geodatabase/geometry_result_options.h>
#include <interfaces/geodatabase/version_support.h>
#include <interfaces/xml/xml_serialize.h>
#include <zyqcore/xml_namespace.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "filter_test_support.h"
#include "xml_data_double.h"

namespace recordkit {

namespace {

struct Values {
  VARIANT_BOOL densify;
  double segmentLength;
  double deviation;
  VARIANT_BOOL generalize;
  double offset;
  bool operator==(const Values& other) const {
    return densify == other.densify &&
           std::memcmp(&segmentLength, &other.segmentLength, sizeof(double)) == 0 &&
           std::memcmp(&deviation, &other.deviation, sizeof(double)) == 0 &&
           generalize == other.generalize &&
           std::memcmp(&offset, &other.offset, sizeof(double)) == 0;
  }
};

constexpr Values kInitial{VARIANT_FALSE, -1.0, 0.0, VARIANT_FALSE, 0.0};

Values Read(IGeometryResultOptions* options) {
  Values v{};
  EXPECT_EQ(options->get_DensifyGeometries(&v.densify), S_OK);
  EXPECT_EQ(options->get_MaximumSegmentLength(&v.segmentLength), S_OK);
  EXPECT_EQ(options->get_MaximumDeviation(&v.deviation), S_OK);
  EXPECT_EQ(options->get_GeneralizeGeometries(&v.generalize), S_OK);
  EXPECT_EQ(options->get_MaximumAllowableOffset(&v.offset), S_OK);
  return v;
}

void Write(IGeometryResultOptions* options, const Values& v) {
  EXPECT_EQ(options->put_DensifyGeometries(v.densify), S_OK);
  EXPECT_EQ(options->put_MaximumSegmentLength(v.segmentLength), S_OK);
  EXPECT_EQ(options->put_MaximumDeviation(v.deviation), S_OK);
  EXPECT_EQ(options->put_GeneralizeGeometries(v.generalize), S_OK);
  EXPECT_EQ(options->put_MaximumAllowableOffset(v.offset), S_OK);
}

// An element being read whose children are the five values (all true or 2.5), one of which cannot
// be read; keeps the names asked for in order.
class ElementsXmlData final : public XmlDataDouble {
 public:
  HRESULT get_ElementCount(LONG* count) override {
    *count = 5;
    return S_OK;
  }
  HRESULT Find(BSTR name, LONG* index) override {
    found.push_back(name);
    *index = static_cast<LONG>(found.size() - 1);
    return S_OK;
  }
  HRESULT GetBoolean(LONG index, VARIANT_BOOL* value) override {
    if (Unreadable(index)) return DISP_E_TYPEMISMATCH;
    *value = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT GetDouble(LONG index, DOUBLE* value) override {
    if (Unreadable(index)) return DISP_E_TYPEMISMATCH;
    *value = 2.5;
    return S_OK;
  }

  std::wstring unreadable;
  std::vector<std::wstring> found;

 private:
  bool Unreadable(LONG index) const { return found.at(static_cast<size_t>(index)) == unreadable; }
};

class GeometryResultOptionsTest : public FilterTest {
 protected:
  ComPtr<IGeometryResultOptions> NewOptions() {
    return New<IGeometryResultOptions>(CLSID_GeometryResultOptions);
  }
  // Values no default has, kept as given: a non-zero flag that is not VARIANT_TRUE, negatives.
  const Values odd_{1, 12.5, -0.0, VARIANT_TRUE, -5.0};
};

TEST_F(GeometryResultOptionsTest, ValuesAreKeptAsGivenAndNothingMarksThemChanged) {
  ComPtr<IGeometryResultOptions> options = NewOptions();
  EXPECT_EQ(Read(options.get()), kInitial);
  Write(options.get(), odd_);
  EXPECT_EQ(Read(options.get()), odd_);
  EXPECT_EQ(QueryAs<IPersistStream>(options.get())->IsDirty(), S_FALSE);
  ComPtr<IUnknown> persist;
  EXPECT_EQ(options->QueryInterface(IID_IPersist, persist.put_void()), E_NOINTERFACE);
  EXPECT_EQ(QueryAs<IPersistStream>(options.get())->GetSizeMax(nullptr), E_NOTIMPL);
  EXPECT_EQ(options->get_MaximumDeviation(nullptr), E_POINTER);
}

TEST_F(GeometryResultOptionsTest, StreamFormIsThirtyBytesReadBackBitForBit) {
  ComPtr<IGeometryResultOptions> options = NewOptions();
  Write(options.get(), {VARIANT_TRUE, std::nan("1"), 1e-300, 3, 0.25});
  std::string bytes = Saved(options.get());
  ASSERT_EQ(bytes.size(), 30u);
  ComPtr<IGeometryResultOptions> reader = NewOptions();
  ASSERT_EQ(LoadInto(reader.get(), bytes), S_OK);
  EXPECT_EQ(Read(reader.get()), Read(options.get()));

  // Version 0 reads like version 1; version 2 is refused and changes nothing.
  struct Case {
    USHORT version;
    HRESULT result;
  };
  for (const Case& c : {Case{0, S_OK}, Case{2, E_FAIL}}) {
    std::string patched = bytes;
    std::memcpy(patched.data(), &c.version, sizeof c.version);
    ComPtr<IGeometryResultOptions> target = NewOptions();
    Write(target.get(), odd_);
    EXPECT_EQ(LoadInto(target.get(), patched), c.result);
    EXPECT_EQ(Read(target.get()), c.result == S_OK ? Read(options.get()) : odd_);
  }

  // A stream too short for its version word fails and leaves the object as it was.
  ComPtr<IGeometryResultOptions> untouched = NewOptions();
  Write(untouched.get(), odd_);
  EXPECT_TRUE(FAILED(LoadInto(untouched.get(), bytes.substr(0, 1))));
  EXPECT_EQ(Read(untouched.get()), odd_);

  // A stream that ends after the segment length keeps the initial values beyond it.
  ComPtr<IGeometryResultOptions> target = NewOptions();
  Write(target.get(), odd_);
  EXPECT_TRUE(FAILED(LoadInto(target.get(), bytes.substr(0, 12))));
  Values partial = Read(target.get());
  EXPECT_EQ(partial.densify, VARIANT_TRUE);
  EXPECT_TRUE(std::isnan(partial.segmentLength));
  EXPECT_EQ(partial.deviation, 0.0);
  EXPECT_EQ(partial.generalize, VARIANT_FALSE);
  EXPECT_EQ(partial.offset, 0.0);
}

TEST_F(GeometryResultOptionsTest, XmlAlwaysWritesAllFiveAndReadsFromTheInitialValues) {
  ComPtr<IGeometryResultOptions> options = NewOptions();
  Write(options.get(), odd_);
  std::string text = WriteXml(options.get(), c_xml_ns_ovix_92);
  for (const char* element : {"<DensifyGeometries", "<MaximumSegmentLength", "<MaximumDeviation",
                              "<GeneralizeGeometries", "<MaximumAllowableOffset"}) {
    EXPECT_NE(text.find(element), std::string::npos) << element;
  }
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(text, &read), S_OK);
  // An XML boolean is true or false: the flag 1 comes back as VARIANT_TRUE.
  Values expected = odd_;
  expected.densify = VARIANT_TRUE;
  EXPECT_EQ(Read(QueryAs<IGeometryResultOptions>(read.get()).get()), expected);

  // Only "GeneralizeGeometries": the others fall back to their initial values, whatever was held.
  size_t open = text.find("<DensifyGeometries");
  size_t keep = text.find("<GeneralizeGeometries");
  size_t after = text.find("<MaximumAllowableOffset");
  size_t close = text.find("</", after);
  ASSERT_NE(close, std::string::npos);
  close = text.find('>', close) + 1;
  std::string onlyGeneralize =
      text.substr(0, open) + text.substr(keep, after - keep) + text.substr(close);
  ComPtr<IXMLSerialize> target = QueryAs<IXMLSerialize>(NewOptions().get());
  Write(QueryAs<IGeometryResultOptions>(target.get()).get(), odd_);
  ASSERT_EQ(ReadXml(onlyGeneralize, &read), S_OK);
  EXPECT_EQ(Read(QueryAs<IGeometryResultOptions>(read.get()).get()),
            (Values{VARIANT_FALSE, -1.0, 0.0, VARIANT_TRUE, 0.0}));

  // The elements are read in the order they are written: a deviation that cannot be read ends the
  // read with the two values before it read and the two after it at their initial values.
  ElementsXmlData elements;
  elements.unreadable = L"MaximumDeviation";
  ComPtr<IXMLSerialize> reader = QueryAs<IXMLSerialize>(NewOptions().get());
  Write(QueryAs<IGeometryResultOptions>(reader.get()).get(), odd_);
  EXPECT_EQ(reader->Deserialize(&elements), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Read(QueryAs<IGeometryResultOptions>(reader.get()).get()),
            (Values{VARIANT_TRUE, 2.5, 0.0, VARIANT_FALSE, 0.0}));
  EXPECT_EQ(elements.found,
            (std::vector<std::wstring>{L"DensifyGeometries", L"MaximumSegmentLength",
                                       L"MaximumDeviation"}));
}

TEST_F(GeometryResultOptionsTest, OnlyLaterReleasesCanHoldIt) {
  ComPtr<IDocumentVersionSupportGEN> versions =
      QueryAs<IDocumentVersionSupportGEN>(NewOptions().get());
  for (int32_t release : {-1, 0, 1, 2, 3, 4}) {
    VARIANT_BOOL supported = VARIANT_TRUE;
    EXPECT_EQ(versions->IsSupportedAtVersion(static_cast<ovixTarvolaVersion>(release), &supported),
              S_OK);
    EXPECT_EQ(supported, release > 2 ? VARIANT_TRUE : VARIANT_FALSE) << release;
  }
  VARIANT substitute;
  VariantInit(&substitute);
  substitute.vt = VT_I4;
  substitute.lVal = 17;
  EXPECT_EQ(versions->ConvertToSupportedObject(ovixTarvolaVersion1, &substitute), S_OK);
  EXPECT_EQ(substitute.vt, VT_I4);
  EXPECT_EQ(substitute.lVal, 17);
  BString ns;
  EXPECT_EQ(QueryAs<IXMLVersionSupport>(versions.get())->get_MinNamespaceSupported(&ns), S_OK);
  EXPECT_EQ(Text(ns), c_xml_ns_ovix_93);
}

}  // namespace

}  // namespace recordkit
