// Relationships across a split: the kept relationship and its values, and the relationships
// re-created on the largest, the smallest or every piece.
#include <interfaces/framework/class_id.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/relationships.h>

#include "row_test_support.h"
#include "rows/feature.h"
#include "rows/feature_relationship_info.h"

namespace {

using Log = std::vector<std::string>;

class FeatureRelationshipsTest : public RowTest {
 protected:
  // Three polygon pieces of areas 10, 40 and 20 (object IDs 1 to 3) and a related object (ID 4).
  void SetUp() override {
    RowTest::SetUp();
    table_ = NewClass();
    for (double width : {1.0, 4.0, 2.0}) {
      pieces_.push_back(NewStoredFeature(table_.get(), {{0, 0}, {0, 10}, {width, 10}, {width, 0}, {0, 0}}));
    }
    related_ = As<IObject>(table_->NewRow(CLSID_Object).get());
  }
  void TearDown() override {
    pieces_.clear();
    related_ = nullptr;
    RowTest::TearDown();
  }
  ComPtr<ISet> Pieces() { return SetOf({pieces_[0].get(), pieces_[1].get(), pieces_[2].get()}); }
  ComPtr<IFeatureRelationshipInfo> Info(IRelationshipClass* relationshipClass, ovixRelationshipSplitPolicy policy,
                                        bool origin) {
    ComPtr<IFeatureRelationshipInfo> info = ComPtr<IFeatureRelationshipInfo>::Adopt(new FeatureRelationshipInfo(nullptr));
    EXPECT_EQ(info->putref_RelationshipClass(relationshipClass), S_OK);
    EXPECT_EQ(info->putref_RelatedObject(related_.get()), S_OK);
    EXPECT_EQ(info->put_SplitPolicy(policy), S_OK);
    EXPECT_EQ(info->put_Origin(origin ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    return info;
  }
  Feature* Source() { return static_cast<Feature*>(As<IRowSetup>(pieces_[0].get()).get()); }

  std::vector<ComPtr<IFeature>> pieces_;
  ComPtr<IObject> related_;
};

}  // namespace

TEST_F(FeatureRelationshipsTest, AKeptRelationshipHoldsItsPartsWithReferences) {
  ComPtr<IFeatureRelationshipInfo> info = ComPtr<IFeatureRelationshipInfo>::Adopt(new FeatureRelationshipInfo(nullptr));
  ovixRelationshipSplitPolicy policy = ovixRSPPreserve;
  EXPECT_EQ(info->get_SplitPolicy(&policy), S_OK);
  EXPECT_EQ(policy, ovixRSPDefault);
  RecordingRelationshipClass relationshipClass(false, nullptr, ovixRelCardinalityOneToMany);
  ASSERT_EQ(info->putref_RelationshipClass(&relationshipClass), S_OK);
  ComPtr<IRelationshipClass> held;
  EXPECT_EQ(info->get_RelationshipClass(held.put()), S_OK);
  EXPECT_EQ(held.get(), static_cast<IRelationshipClass*>(&relationshipClass));
  ComPtr<IRowBuffer> attributes = As<IRowBuffer>(related_.get());
  ASSERT_EQ(info->put_Attributes(attributes.get()), S_OK);
  ComPtr<IRowBuffer> back;
  EXPECT_EQ(info->get_Attributes(back.put()), S_OK);
  EXPECT_EQ(back.get(), attributes.get());
  EXPECT_EQ(info->get_Origin(nullptr), E_POINTER);
  EXPECT_EQ(info->get_RelatedObject(nullptr), E_POINTER);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(As<IClassID>(info.get())->GetCLSID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_FeatureRelationshipInfo);
  info = nullptr;
  held = nullptr;
  EXPECT_EQ(relationshipClass.AddRef(), 2u);  // the info gave its reference back
  relationshipClass.Release();
}

TEST_F(FeatureRelationshipsTest, RelationshipsGoToThePieceTheirPolicyNames) {
  struct Case {
    const char* what;
    ovixRelationshipSplitPolicy policy;
    ovixRelCardinality cardinality;
    bool origin;
    Log expected;
  };
  const Case cases[] = {
      {"default: the largest", ovixRSPDefault, ovixRelCardinalityOneToMany, true, {"2->4"}},
      {"the largest, feature on the destination side", ovixRSPLargest, ovixRelCardinalityOneToMany, false, {"4->2"}},
      {"the smallest", ovixRSPSmallest, ovixRelCardinalityOneToMany, true, {"1->4"}},
      {"all pieces of a many-to-many class", ovixRSPAll, ovixRelCardinalityManyToMany, true, {"2->4", "1->4", "3->4"}},
      {"all pieces, feature on the many side", ovixRSPAll, ovixRelCardinalityOneToMany, false, {"4->2", "4->1", "4->3"}},
      {"all pieces, feature on the one side", ovixRSPAll, ovixRelCardinalityOneToMany, true, {"2->4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingRelationshipClass relationshipClass(false, nullptr, c.cardinality);
    ComPtr<ISet> infos = SetOf({Info(&relationshipClass, c.policy, c.origin).get()});
    EXPECT_EQ(Source()->ReestablishRelationships(Pieces().get(), infos.get()), S_OK);
    EXPECT_EQ(relationshipClass.created, c.expected);
  }
}

TEST_F(FeatureRelationshipsTest, RefusalsAndFailures) {
  RecordingRelationshipClass relationshipClass(false, nullptr, ovixRelCardinalityOneToMany);
  ComPtr<ISet> infos = SetOf({Info(&relationshipClass, ovixRSPLargest, true).get()});
  EXPECT_EQ(Source()->ReestablishRelationships(nullptr, infos.get()), E_INVALIDARG);
  EXPECT_EQ(Source()->ReestablishRelationships(Pieces().get(), nullptr), E_INVALIDARG);
  relationshipClass.failing = E_UNEXPECTED;
  EXPECT_EQ(Source()->ReestablishRelationships(Pieces().get(), infos.get()), E_UNEXPECTED);
  // A member that is no feature.
  ComPtr<ISet> withRow = SetOf({pieces_[0].get(), related_.get()});
  relationshipClass.failing = S_OK;
  EXPECT_EQ(Source()->ReestablishRelationships(withRow.get(), infos.get()), E_FAIL);
  // A class that cannot split.
  ComPtr<test_support::RecordingTable> points = NewClass(ovixGeometryPoint);
  ComPtr<IFeature> point = As<IFeature>(points->NewRow(CLSID_Feature, kShape).get());
  Feature* pointFeature = static_cast<Feature*>(As<IRowSetup>(point.get()).get());
  EXPECT_EQ(pointFeature->ReestablishRelationships(Pieces().get(), infos.get()), static_cast<HRESULT>(0x80041010));
  EXPECT_EQ(TakeRecords().size(), 1u);
}

TEST_F(FeatureRelationshipsTest, AttributedRelationshipsKeepTheirValuesInStorage) {
  ComPtr<test_support::RecordingTable> relationships = test_support::RecordingTable::Create(NewFields().get(),
                                                                                             L"parcel_owners");
  RecordingRelationshipClass relationshipClass(false, nullptr, ovixRelCardinalityManyToMany);
  relationshipClass.relationshipTable = relationships.get();
  // The kept values: a name and a count; the object ID is the new row's own.
  ComPtr<IRow> kept = relationships->NewRow(CLSID_Row);
  ASSERT_EQ(kept->put_Value(kName, Text(L"shared title")), S_OK);
  ASSERT_EQ(kept->put_Value(kCount, Int(3)), S_OK);
  ComPtr<IFeatureRelationshipInfo> info = Info(&relationshipClass, ovixRSPLargest, true);
  ASSERT_EQ(info->put_Attributes(kept.get()), S_OK);
  ASSERT_EQ(Source()->ReestablishRelationships(Pieces().get(), SetOf({info.get()}).get()), S_OK);
  EXPECT_EQ(relationshipClass.created, (Log{"2->4"}));
  // The relationship row (object ID 2 of its table) reached storage with the kept values.
  ASSERT_EQ(relationships->stored.count(2), 1u);
  EXPECT_EQ(relationships->stored[2][kName], L"shared title");
  EXPECT_EQ(relationships->stored[2][kCount], L"3");
  EXPECT_EQ(relationships->stored[2][kOid], L"2");
}
