// The coverage annotation feature: the generic feature aggregated inside it answers the row's
// interfaces with the outer object's identity, and the object holds the row's annotation blob.
#include <gtest/gtest.h>

#include <framework/class_factory.h>
#include <ids/geodatabase/attachments.h>
#include <interfaces/framework/class_id.h>
#include <interfaces/geodatabase/annotation.h>
#include <platform/errorinfo.h>
#include <test_support/process_class.h>
#include <test_support/temp_registry.h>

#include "row_test_support.h"
#include "rows/coverage_annotation/coverage_annotation_feature.h"

namespace recordkit {

namespace {

// The current reference count of an object, read through AddRef and Release.
ULONG Refs(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// The class alone registered in the process in front of the registry.
class CoverageAnnotationClass {
 public:
  CoverageAnnotationClass()
      : factory_(ComPtr<IUnknown>::Adopt(new framework::ClassFactory<CoverageAnnotationFeature>())),
        registration_(CLSID_CoverageAnnotationFeature, factory_.get()) {}

 private:
  ComPtr<IUnknown> factory_;
  test_support::ProcessClass registration_;
};

// The row fixture registers recordkit's component table, with this class in it.
class CoverageAnnotationFeatureTest : public RowTest {
 protected:
  ComPtr<ICoverageAnnotationFeature> NewAnnotation() {
    ComPtr<ICoverageAnnotationFeature> annotation;
    EXPECT_EQ(CoCreateInstance(CLSID_CoverageAnnotationFeature, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ICoverageAnnotationFeature, annotation.put_void()),
              S_OK);
    return annotation;
  }
};

TEST_F(CoverageAnnotationFeatureTest, AnswersTheFeatureThroughItsOwnIdentityAndClass) {
  // A store makes and sets up the row by class identifier, as it does any feature.
  table_ = test_support::RecordingTable::Create(NewFields().get());
  ComPtr<IRow> row = table_->NewRow(CLSID_CoverageAnnotationFeature, kShape);
  ASSERT_TRUE(row);
  ComPtr<ICoverageAnnotationFeature> annotation = As<ICoverageAnnotationFeature>(row.get());
  ASSERT_TRUE(annotation);
  ComPtr<IFeature> feature = As<IFeature>(annotation.get());
  ASSERT_TRUE(feature);
  EXPECT_EQ(As<ICoverageAnnotationFeature>(feature.get()).get(), annotation.get());
  EXPECT_EQ(As<IUnknown>(feature.get()).get(), As<IUnknown>(annotation.get()).get());
  EXPECT_EQ(As<IUnknown>(row.get()).get(), As<IUnknown>(annotation.get()).get());
  for (REFIID riid : {IID_IRowSetup, IID_IFeatureSetup, IID_IRowBuffer, IID_ISupportErrorInfo}) {
    ComPtr<IUnknown> answered;
    EXPECT_EQ(annotation->QueryInterface(riid, answered.put_void()), S_OK);
    EXPECT_TRUE(answered);
  }
  IUnknown* none = row.get();
  EXPECT_EQ(annotation->QueryInterface(IID_IAttachment, reinterpret_cast<void**>(&none)),
            E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  CLSID clsid = GUID_NULL;
  ASSERT_EQ(As<IClassID>(feature.get())->GetCLSID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CoverageAnnotationFeature);

  // The values and the write path are the inner feature's.
  LONG oid = -1;
  ASSERT_EQ(row->get_OID(&oid), S_OK);
  ASSERT_EQ(row->put_Value(kName, Text(L"Harbour Road")), S_OK);
  ASSERT_EQ(row->put_Value(kCount, Int(3)), S_OK);
  EXPECT_EQ(ValueText(As<IRowBuffer>(annotation.get()).get(), kName), L"Harbour Road");
  ASSERT_EQ(feature->Store(), S_OK);
  ASSERT_EQ(table_->stored.count(oid), 1u);
  EXPECT_EQ(table_->stored[oid][kName], L"Harbour Road");

  // Every interface counts on the one object.
  const ULONG before = Refs(annotation.get());
  ComPtr<IRow> another = As<IRow>(annotation.get());
  EXPECT_EQ(Refs(annotation.get()), before + 1);
  EXPECT_EQ(Refs(feature.get()), before + 1);
  another.reset();
  EXPECT_EQ(Refs(row.get()), before);
}

TEST_F(CoverageAnnotationFeatureTest, HoldsOneReferenceToTheAnnotationBlobUntilReplacedOrGone) {
  ComPtr<ICoverageAnnotationFeature> annotation = NewAnnotation();
  ASSERT_TRUE(annotation);
  ComPtr<IMemoryBlobStream> first =
      test_support::CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ComPtr<IMemoryBlobStream> second =
      test_support::CreateObject<IMemoryBlobStream>(CLSID_MemoryBlobStream);
  ASSERT_TRUE(first && second);

  IMemoryBlobStream* held = first.get();
  EXPECT_EQ(annotation->get_AnnotationBlob(&held), S_OK);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(annotation->get_AnnotationBlob(nullptr), E_POINTER);

  ASSERT_EQ(annotation->putref_AnnotationBlob(first.get()), S_OK);
  EXPECT_EQ(Refs(first.get()), 2u);
  ASSERT_EQ(annotation->putref_AnnotationBlob(first.get()), S_OK);
  EXPECT_EQ(Refs(first.get()), 2u);
  ComPtr<IMemoryBlobStream> answered;
  ASSERT_EQ(annotation->get_AnnotationBlob(answered.put()), S_OK);
  EXPECT_EQ(answered.get(), first.get());
  answered.reset();

  ASSERT_EQ(annotation->putref_AnnotationBlob(second.get()), S_OK);
  EXPECT_EQ(Refs(first.get()), 1u);
  EXPECT_EQ(Refs(second.get()), 2u);
  ASSERT_EQ(annotation->putref_AnnotationBlob(nullptr), S_OK);
  EXPECT_EQ(Refs(second.get()), 1u);
  ASSERT_EQ(annotation->get_AnnotationBlob(answered.put()), S_OK);
  EXPECT_FALSE(answered);

  ASSERT_EQ(annotation->putref_AnnotationBlob(second.get()), S_OK);
  annotation.reset();
  EXPECT_EQ(Refs(second.get()), 1u);
}

// Without its inner feature the object could answer none of a row's interfaces: its creation
// fails, and the thread's error information says why.
TEST(CoverageAnnotationFeatureCreationTest, FailsWhenItsFeatureCannotBeMade) {
  test_support::TempRegistry registry;
  test_support::FailingFactory failing(E_OUTOFMEMORY);
  test_support::ProcessClass feature(CLSID_Feature, &failing);
  CoverageAnnotationClass annotationClass;
  SetErrorInfo(0, nullptr);

  ICoverageAnnotationFeature* annotation = reinterpret_cast<ICoverageAnnotationFeature*>(&failing);
  // The inner feature's own code reaches the caller.
  EXPECT_EQ(CoCreateInstance(CLSID_CoverageAnnotationFeature, nullptr, CLSCTX_INPROC_SERVER,
                             IID_ICoverageAnnotationFeature, reinterpret_cast<void**>(&annotation)),
            E_OUTOFMEMORY);
  EXPECT_EQ(annotation, nullptr);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.put()), S_OK);
  ASSERT_TRUE(error);
  BString description;
  error->GetDescription(&description);
  ASSERT_TRUE(description.get());
  EXPECT_NE(std::wstring(description.get()).find(L"8007000E"), std::wstring::npos);
}

}  // namespace

}  // namespace recordkit
