// Relationships across a split: the kept relationship and its values, and the relationships
// re-created on the largest, the smallest or every piece.
#include <interfaces/framework/class_id.h>
#include <interfaces/geodatabase/features.h>
#include <interfaces/geodatabase/relationships.h>
#include <interfaces/geodatabase/result_codes.h>

#include <functional>
#include <optional>

#include <test_support/debug_capture.h>
#include <test_support/registry_values.h>

#include "row_test_support.h"
#include "rows/feature.h"
#include "rows/feature_relationship_info.h"

namespace recordkit {

namespace {

using Log = std::vector<std::string>;

class FeatureRelationshipsTest : public RowTest {
 protected:
  // Three polygon pieces of areas 10, 40 and 20 (object IDs 1 to 3) and a related object (ID 4).
  void SetUp() override {
    RowTest::SetUp();
    table_ = NewClass();
    for (double width : {1.0, 4.0, 2.0}) {
      pieces_.push_back(
          NewStoredFeature(table_.get(), {{0, 0}, {0, 10}, {width, 10}, {width, 0}, {0, 0}}));
    }
    related_ = As<IObject>(table_->NewRow(CLSID_Object).get());
  }
  void TearDown() override {
    pieces_.clear();
    related_ = nullptr;
    RowTest::TearDown();
  }
  ComPtr<ISet> Pieces() { return SetOf({pieces_[0].get(), pieces_[1].get(), pieces_[2].get()}); }
  ComPtr<IFeatureRelationshipInfo> Info(IRelationshipClass* relationshipClass,
                                        ovixRelationshipSplitPolicy policy, bool origin) {
    ComPtr<IFeatureRelationshipInfo> info =
        ComPtr<IFeatureRelationshipInfo>::Adopt(new FeatureRelationshipInfo(nullptr));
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
  ComPtr<IFeatureRelationshipInfo> info =
      ComPtr<IFeatureRelationshipInfo>::Adopt(new FeatureRelationshipInfo(nullptr));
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
      {"the largest, feature on the destination side",
       ovixRSPLargest,
       ovixRelCardinalityOneToMany,
       false,
       {"4->2"}},
      {"the smallest", ovixRSPSmallest, ovixRelCardinalityOneToMany, true, {"1->4"}},
      {"all pieces of a many-to-many class",
       ovixRSPAll,
       ovixRelCardinalityManyToMany,
       true,
       {"2->4", "1->4", "3->4"}},
      {"all pieces, feature on the many side",
       ovixRSPAll,
       ovixRelCardinalityOneToMany,
       false,
       {"4->2", "4->1", "4->3"}},
      {"all pieces, feature on the one side",
       ovixRSPAll,
       ovixRelCardinalityOneToMany,
       true,
       {"2->4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingRelationshipClass relationshipClass(false, nullptr, c.cardinality);
    ComPtr<ISet> infos = SetOf({Info(&relationshipClass, c.policy, c.origin).get()});
    EXPECT_EQ(Source()->ReestablishRelationships(Pieces().get(), infos.get()), S_OK);
    EXPECT_EQ(relationshipClass.created, c.expected);
  }
}

TEST_F(FeatureRelationshipsTest, PiecesWithoutLengthOrAreaStillGetTheRelationships) {
  // Pieces without shapes measure nothing: the first one counts as the largest and the smallest.
  ComPtr<IRow> first = table_->NewRow(CLSID_Feature, kShape);
  ComPtr<IRow> second = table_->NewRow(CLSID_Feature, kShape);
  LONG firstOid = -1;
  ASSERT_EQ(first->get_OID(&firstOid), S_OK);
  ComPtr<ISet> pieces = SetOf({first.get(), second.get()});
  for (ovixRelationshipSplitPolicy policy : {ovixRSPLargest, ovixRSPSmallest}) {
    SCOPED_TRACE(policy);
    RecordingRelationshipClass relationshipClass(false, nullptr, ovixRelCardinalityOneToMany);
    ComPtr<ISet> infos = SetOf({Info(&relationshipClass, policy, true).get()});
    EXPECT_EQ(Source()->ReestablishRelationships(pieces.get(), infos.get()), S_OK);
    EXPECT_EQ(relationshipClass.created, (Log{std::to_string(firstOid) + "->4"}));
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
  EXPECT_EQ(pointFeature->ReestablishRelationships(Pieces().get(), infos.get()),
            GDB_E_CLASS_CANNOT_SPLIT);
  EXPECT_EQ(TakeRecords().size(), 1u);
}

TEST_F(FeatureRelationshipsTest, AttributedRelationshipsKeepTheirValuesInStorage) {
  ComPtr<test_support::RecordingTable> relationships =
      test_support::RecordingTable::Create(NewFields().get(), L"parcel_owners");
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

namespace {

// A class extension that gives the split policy of every relationship class itself.
class PolicyExtension final : public IFeatureClassEdit {
 public:
  explicit PolicyExtension(ovixRelationshipSplitPolicy policy) : policy_(policy) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IFeatureClassEdit && FAILED(queryFailure)) return queryFailure;
    if (riid != IID_IUnknown && riid != IID_IFeatureClassEdit) return E_NOINTERFACE;
    *object = static_cast<IFeatureClassEdit*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT HasCustomSplitPolicyForRelationship(VARIANT_BOOL* has) override {
    if (!has) return E_POINTER;
    *has = VARIANT_TRUE;
    return failing;
  }
  HRESULT get_CustomSplitPolicyForRelationship(IRow* related, IRelationshipClass*,
                                               ovixRelationshipSplitPolicy* policy) override {
    asked += related ? 1 : 0;
    *policy = policy_;
    return S_OK;
  }
  HRESULT failing = S_OK;
  HRESULT queryFailure = S_OK;  // what a query for IFeatureClassEdit answers instead, when set
  int asked = 0;                // questions that came with a related object

 private:
  ovixRelationshipSplitPolicy policy_;
  ULONG refs_ = 1;
};

class RelationshipCacheTest : public RowTest {
 protected:
  // A polygon feature (object ID 1 of class 1) and two objects of another class (class 2, object
  // IDs 1 and 2, told apart by their NAME).
  void SetUp() override {
    RowTest::SetUp();
    table_ = NewClass();
    others_ = test_support::RecordingTable::Create(NewFields().get(), L"owners");
    others_->objectClassID = 2;
    feature_ = NewStoredFeature(table_.get(), SquareRing(0, 0, 10));
    for (const wchar_t* name : {L"first", L"second"}) {
      ComPtr<IRow> row = others_->NewRow(CLSID_Object);
      EXPECT_EQ(row->put_Value(kName, Text(name)), S_OK);
      related_.push_back(As<IObject>(row.get()));
    }
  }
  void TearDown() override {
    feature_ = nullptr;
    related_.clear();
    others_ = nullptr;
    RowTest::TearDown();
  }
  IObjectClass* Own() { return static_cast<IFeatureClass*>(table_.get()); }
  IObjectClass* Others() { return static_cast<IFeatureClass*>(others_.get()); }
  IObject* Self() { return feature_.get(); }
  // Each kept relationship as "<related NAME> policy <n> origin|destination[ <attribute NAME>]".
  static std::vector<std::string> Describe(ISet* infos) {
    std::vector<std::string> out;
    infos->Reset();
    for (;;) {
      ComPtr<IUnknown> member;
      if (infos->Next(member.put()) != S_OK || !member) break;
      ComPtr<IFeatureRelationshipInfo> info = As<IFeatureRelationshipInfo>(member.get());
      ComPtr<IObject> related;
      ComPtr<IRowBuffer> attributes;
      VARIANT_BOOL origin = VARIANT_FALSE;
      ovixRelationshipSplitPolicy policy = ovixRSPPreserve;
      EXPECT_EQ(info->get_RelatedObject(related.put()), S_OK);
      EXPECT_EQ(info->get_Origin(&origin), S_OK);
      EXPECT_EQ(info->get_SplitPolicy(&policy), S_OK);
      EXPECT_EQ(info->get_Attributes(attributes.put()), S_OK);
      std::string text;
      for (wchar_t c : ValueText(related.get(), kName)) text += static_cast<char>(c);
      text += " policy " + std::to_string(policy) + (origin ? " origin" : " destination");
      if (attributes) {
        text += " ";
        for (wchar_t c : ValueText(attributes.get(), kName)) text += static_cast<char>(c);
      }
      out.push_back(text);
    }
    return out;
  }
  Feature* Source() { return static_cast<Feature*>(As<IRowSetup>(feature_.get()).get()); }

  ComPtr<test_support::RecordingTable> others_;
  ComPtr<IFeature> feature_;
  std::vector<ComPtr<IObject>> related_;
};

}  // namespace

TEST_F(RelationshipCacheTest, ThePolicyDecidesWhatIsKeptAndWhatIsDeleted) {
  using Texts = std::vector<std::string>;
  struct Case {
    const char* what;
    bool composite;
    bool featureIsOrigin;  // else the other class is the origin
    bool selfRelated;      // the class is related to itself
    std::optional<ovixRelationshipSplitPolicy> custom;
    Texts kept;
    bool deleted;
  };
  const Case cases[] = {
      {"simple: one kept relationship per related object",
       false,
       true,
       false,
       {},
       {"first policy 1 origin", "second policy 1 origin"},
       true},
      {"simple, feature on the destination side",
       false,
       false,
       false,
       {},
       {"first policy 1 destination", "second policy 1 destination"},
       true},
      {"composite: left on the feature", true, true, false, {}, {}, false},
      {"a class related to itself: the feature is the origin",
       false,
       false,
       true,
       {},
       {"first policy 1 origin", "second policy 1 origin"},
       true},
      {"the extension's policy: delete", true, true, false, ovixRSPDelete, {}, true},
      {"the extension's policy: the smallest piece",
       true,
       false,
       false,
       ovixRSPSmallest,
       {"first policy 3 destination", "second policy 3 destination"},
       true},
      {"the extension's policy: preserve", false, true, false, ovixRSPPreserve, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IObjectClass* other = c.selfRelated ? Own() : Others();
    RecordingRelationshipClass relationshipClass(c.composite, c.featureIsOrigin ? other : Own(),
                                                 ovixRelCardinalityOneToMany,
                                                 c.featureIsOrigin ? Own() : other);
    for (const ComPtr<IObject>& object : related_) {
      c.featureIsOrigin ? relationshipClass.Relate(Self(), object.get())
                        : relationshipClass.Relate(object.get(), Self());
    }
    const Texts before = relationshipClass.Listed();
    PolicyExtension extension(c.custom.value_or(ovixRSPDefault));
    table_->extension =
        c.custom ? ComPtr<IUnknown>(static_cast<IFeatureClassEdit*>(&extension)) : nullptr;
    table_->relationshipClasses = {&relationshipClass};

    ComPtr<ISet> infos;
    ASSERT_EQ(Source()->CacheAndDeleteRelationships(infos.put()), S_OK);
    EXPECT_EQ(Describe(infos.get()), c.kept);
    EXPECT_EQ(relationshipClass.Listed(), c.deleted ? Texts{} : before);
    EXPECT_EQ(relationshipClass.deleted, c.deleted ? Texts{"1"} : Texts{});
    if (c.custom) {
      EXPECT_EQ(extension.asked, 1);  // once per relationship class, with the first related object
    }
    table_->extension = nullptr;
    table_->relationshipClasses.clear();
  }
}

TEST_F(RelationshipCacheTest, AnAttributedClassKeepsEachRelationshipWithItsOwnValues) {
  ComPtr<test_support::RecordingTable> relationships =
      test_support::RecordingTable::Create(NewFields().get(), L"parcel_owners");
  RecordingRelationshipClass attributed(false, Others(), ovixRelCardinalityManyToMany, Own());
  attributed.relationshipTable = relationships.get();
  // The first object is related twice, the second once; a third is reported as related but has no
  // relationship to keep.
  attributed.Relate(Self(), related_[0].get(), L"title 1");
  attributed.Relate(Self(), related_[1].get(), L"title 2");
  attributed.Relate(Self(), related_[0].get(), L"title 3");
  ComPtr<IRow> third = others_->NewRow(CLSID_Object);
  ASSERT_EQ(third->put_Value(kName, Text(L"third")), S_OK);
  attributed.unlinked = {As<IObject>(third.get()).get()};
  table_->relationshipClasses = {&attributed};
  ComPtr<ISet> infos;
  ASSERT_EQ(Source()->CacheAndDeleteRelationships(infos.put()), S_OK);
  EXPECT_EQ(Describe(infos.get()), (std::vector<std::string>{"first policy 1 origin title 1",
                                                             "first policy 1 origin title 3",
                                                             "second policy 1 origin title 2"}));
  EXPECT_TRUE(attributed.Listed().empty());
  table_->relationshipClasses.clear();
}

TEST_F(RelationshipCacheTest, WithoutRelationshipClassesTheCacheIsEmpty) {
  ComPtr<ISet> infos;
  ASSERT_EQ(Source()->CacheAndDeleteRelationships(infos.put()), S_OK);
  LONG count = -1;
  ASSERT_EQ(infos->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Source()->CacheAndDeleteRelationships(nullptr), E_POINTER);
}

TEST_F(RelationshipCacheTest, AFailureStopsTheWalkAndHandsOutNoCache) {
  RecordingRelationshipClass walked(false, Others(), ovixRelCardinalityOneToMany, Own());
  RecordingRelationshipClass failing(false, Others(), ovixRelCardinalityOneToMany, Own());
  walked.Relate(Self(), related_[0].get());
  failing.Relate(Self(), related_[1].get());
  table_->relationshipClasses = {&walked, &failing};
  PolicyExtension extension(ovixRSPDefault);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    HRESULT expected;
    bool firstDeleted;
  };
  const Case cases[] = {
      {"the class's relationship classes",
       [&] { table_->failures["get_RelationshipClasses"] = E_ACCESSDENIED; }, E_ACCESSDENIED,
       false},
      {"the class's extension", [&] { table_->failures["get_Extension"] = E_OUTOFMEMORY; },
       E_OUTOFMEMORY, false},
      {"the extension's policies",
       [&] {
         extension.failing = E_UNEXPECTED;
         table_->extension = ComPtr<IUnknown>(static_cast<IFeatureClassEdit*>(&extension));
       },
       E_UNEXPECTED, false},
      {"the related objects of the second class",
       [&] {
         failing.failures["GetObjectsRelatedToObject"] = GDB_E_RELATIONSHIP_ORIGIN_UNREADABLE;
       },
       GDB_E_RELATIONSHIP_ORIGIN_UNREADABLE, true},
      {"the deletion in the second class",
       [&] { failing.failures["DeleteRelationshipsForObject"] = E_FAIL; }, E_FAIL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    ComPtr<ISet> infos;
    EXPECT_EQ(Source()->CacheAndDeleteRelationships(infos.put()), c.expected);
    EXPECT_FALSE(infos);
    // What the walk deleted before the failure stays deleted; the failing class keeps its own.
    EXPECT_EQ(walked.Listed().empty(), c.firstDeleted);
    EXPECT_EQ(failing.Listed().size(), 1u);
    table_->failures.clear();
    table_->extension = nullptr;
    failing.failures.clear();
    if (walked.Listed().empty()) walked.Relate(Self(), related_[0].get());
  }
  table_->relationshipClasses.clear();
}

TEST_F(RelationshipCacheTest, AnExtensionThatFailsToAnswerIsReportedAndItsPoliciesIgnored) {
  RecordingRelationshipClass composite(true, Others(), ovixRelCardinalityOneToMany, Own());
  composite.Relate(Self(), related_[0].get());
  table_->relationshipClasses = {&composite};
  PolicyExtension extension(ovixRSPDelete);
  extension.queryFailure = E_OUTOFMEMORY;
  table_->extension = ComPtr<IUnknown>(static_cast<IFeatureClassEdit*>(&extension));
  test_support::DebugCapture debug;
  ComPtr<ISet> infos;
  ASSERT_EQ(Source()->CacheAndDeleteRelationships(infos.put()), S_OK);
  // The composite class keeps its relationship, as without custom policies.
  EXPECT_TRUE(Describe(infos.get()).empty());
  EXPECT_EQ(composite.Listed().size(), 1u);
  EXPECT_EQ(extension.asked, 0);
  EXPECT_EQ(debug.lines(),
            (std::vector<std::wstring>{L"QueryInterface on " +
                                       test_support::BracedId(IID_IFeatureClassEdit) +
                                       L" failed: 8007000E\n"}));
  table_->extension = nullptr;
  table_->relationshipClasses.clear();
}

}  // namespace recordkit
