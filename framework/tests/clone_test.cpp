// Clone support: clones, assignment and equality over the persisted images of value objects.
#include <gtest/gtest.h>

#include <framework/clone.h>
#include "test_library.h"
#include "testlib/testlib_interfaces.h"

namespace framework {

namespace {

// A value class of another class identifier whose persistence can be made to fail.
class Faulty : public ZYQClone {
 public:
  Faulty() : ZYQClone(nullptr) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_FrameworkUnitOther;
    return S_OK;
  }
  HRESULT Load(IStream*) override { return loadResult; }
  HRESULT Save(IStream* stream, BOOL) override {
    if (FAILED(saveResult)) return saveResult;
    LONG value = 3;
    return stream->Write(&value, sizeof value, nullptr);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = 4;
    return S_OK;
  }
  HRESULT saveResult = S_OK;
  HRESULT loadResult = S_OK;
};

ComPtr<IClone> NewFaulty(Faulty** object) {
  *object = new Faulty();
  return ComPtr<IClone>::Adopt(static_cast<IClone*>(*object));
}

class CloneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(library_.registered(), S_OK); }
  ComPtr<IClone> NewValue(LONG value) {
    ComPtr<IFrameworkTestValue> object;
    EXPECT_EQ(CoCreateInstance(CLSID_FrameworkTestValue, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IFrameworkTestValue, object.put_void()),
              S_OK);
    object->put_Value(value);
    return QueryAs<IClone>(object.get());
  }
  static LONG ValueOf(IClone* clone) {
    LONG value = 0;
    QueryAs<IFrameworkTestValue>(clone)->get_Value(&value);
    return value;
  }
  RegisteredTestLibrary library_;
};

TEST_F(CloneTest, CloneIsAnotherObjectEqualToItsSource) {
  ComPtr<IClone> source = NewValue(42);
  EXPECT_EQ(source->Clone(nullptr), E_INVALIDARG);
  ComPtr<IClone> clone;
  ASSERT_EQ(source->Clone(clone.put()), S_OK);
  EXPECT_EQ(ValueOf(clone.get()), 42);
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(source->IsIdentical(clone.get(), &answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(source->IsEqual(clone.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);

  QueryAs<IFrameworkTestValue>(clone.get())->put_Value(43);
  EXPECT_EQ(source->IsEqual(clone.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_EQ(source->IsEqual(nullptr, &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
}

TEST_F(CloneTest, IdenticalOnlyToItselfThroughAnyInterface) {
  ComPtr<IClone> value = NewValue(1);
  ComPtr<IClone> sameObject = QueryAs<IClone>(QueryAs<IPersistStream>(value.get()).get());
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(value->IsIdentical(sameObject.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
  EXPECT_EQ(value->IsIdentical(nullptr, &answer), S_FALSE);
  EXPECT_EQ(answer, VARIANT_FALSE);
}

TEST_F(CloneTest, AssignTakesTheValueOfTheSameClassOnly) {
  ComPtr<IClone> target = NewValue(1);
  EXPECT_EQ(target->Assign(nullptr), E_INVALIDARG);
  EXPECT_EQ(target->Assign(NewValue(7).get()), S_OK);
  EXPECT_EQ(ValueOf(target.get()), 7);

  Faulty* faulty = nullptr;
  ComPtr<IClone> other = NewFaulty(&faulty);
  EXPECT_EQ(target->Assign(other.get()), E_FAIL);
  EXPECT_EQ(ValueOf(target.get()), 7);
  VARIANT_BOOL answer = VARIANT_TRUE;
  target->IsEqual(other.get(), &answer);
  EXPECT_EQ(answer, VARIANT_FALSE);
}

TEST_F(CloneTest, DirtyFlagFollowsChangesAndSaves) {
  ComPtr<IClone> value = NewValue(5);
  ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(value.get());
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ComPtr<IClone> clone;
  ASSERT_EQ(value->Clone(clone.put()), S_OK);
  EXPECT_EQ(QueryAs<IPersistStream>(clone.get())->IsDirty(), S_FALSE);  // freshly loaded
}

TEST(CloneFailureTest, SaveAndLoadFailuresAreAnswered) {
  Faulty* target = nullptr;
  Faulty* source = nullptr;
  ComPtr<IClone> targetClone = NewFaulty(&target);
  ComPtr<IClone> sourceClone = NewFaulty(&source);

  target->saveResult = STG_E_MEDIUMFULL;
  ComPtr<IClone> clone;
  EXPECT_EQ(targetClone->Clone(clone.put()), STG_E_MEDIUMFULL);
  EXPECT_FALSE(clone);
  target->saveResult = S_OK;

  source->saveResult = STG_E_WRITEFAULT;
  EXPECT_EQ(targetClone->Assign(sourceClone.get()), STG_E_WRITEFAULT);
  source->saveResult = S_OK;
  target->loadResult = STG_E_READFAULT;
  EXPECT_EQ(targetClone->Assign(sourceClone.get()), STG_E_READFAULT);
  target->loadResult = S_OK;
  EXPECT_EQ(targetClone->Assign(sourceClone.get()), S_OK);

  VARIANT_BOOL answer = VARIANT_TRUE;
  source->saveResult = STG_E_WRITEFAULT;
  EXPECT_EQ(targetClone->IsEqual(sourceClone.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
  source->saveResult = S_OK;
  EXPECT_EQ(targetClone->IsEqual(sourceClone.get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_TRUE);
}

}  // namespace

}  // namespace framework
