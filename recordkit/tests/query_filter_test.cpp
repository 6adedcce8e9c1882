// Query filter: its parts, the sub-field list rules, and how Clone, Assign and IsEqual treat each
// part.
#include <platform/errorinfo.h>

#include <functional>
#include <limits>

#include <framework/unknown.h>

#include "filter_test_support.h"

namespace recordkit {

namespace {

// A filter definition that cannot be copied.
class PlainFilterDef final : public framework::Unknown, public IFilterDef {
 public:
  explicit PlainFilterDef(IUnknown* outer) : framework::Unknown(outer) {}
  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IFilterDef) return AnswerInterface(static_cast<IFilterDef*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
};

std::wstring SubFields(IQueryFilter* filter) {
  BString text;
  EXPECT_EQ(filter->get_SubFields(&text), S_OK);
  return FilterTest::Text(text);
}

std::wstring WhereClause(IQueryFilter* filter) {
  BString text;
  EXPECT_EQ(filter->get_WhereClause(&text), S_OK);
  return FilterTest::Text(text);
}

std::wstring Prefix(IQueryFilter* filter) {
  BString text;
  EXPECT_EQ(QueryAs<IQueryFilterDefinition2>(filter)->get_PrefixClause(&text), S_OK);
  return FilterTest::Text(text);
}

std::wstring Postfix(IQueryFilter* filter) {
  BString text;
  EXPECT_EQ(QueryAs<IQueryFilterDefinition2>(filter)->get_PostfixClause(&text), S_OK);
  return FilterTest::Text(text);
}

ComPtr<IFilterDefs> DefsOf(IQueryFilter* filter) {
  ComPtr<IFilterDefs> defs;
  EXPECT_EQ(QueryAs<IQueryFilterDefinition2>(filter)->get_FilterDefs(defs.put()), S_OK);
  return defs;
}

ComPtr<IFIDSet> IdSetOf(IQueryFilter* filter) {
  ComPtr<IFIDSet> set;
  EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(filter)->get_FIDSet(set.put()), S_OK);
  return set;
}

ComPtr<ISpatialReference> ReferenceOf(IQueryFilter* filter) {
  ComPtr<ISpatialReference> reference;
  EXPECT_EQ(filter->get_OutputSpatialReference(BString(L"Shape"), reference.put()), S_OK);
  return reference;
}

double Resolution(IQueryFilter* filter) {
  double resolution = -1;
  EXPECT_EQ(QueryAs<IQueryFilter2>(filter)->get_SpatialResolution(&resolution), S_OK);
  return resolution;
}

LONG Count(IFilterDefs* defs) {
  LONG count = -1;
  EXPECT_EQ(defs->get_Count(&count), S_OK);
  return count;
}

class QueryFilterTest : public FilterTest {
 protected:
  // A filter with every part set.
  ComPtr<IQueryFilter> FullFilter() {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    EXPECT_EQ(filter->put_SubFields(BString(L"OBJECTID, Name")), S_OK);
    EXPECT_EQ(filter->put_WhereClause(BString(L"Name = 'a'")), S_OK);
    EXPECT_EQ(
        filter->putref_OutputSpatialReference(BString(L"Shape"), NewSpatialReference(4326).get()),
        S_OK);
    EXPECT_EQ(QueryAs<IQueryFilter2>(filter.get())->put_SpatialResolution(2.5), S_OK);
    EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(filter.get())->putref_FIDSet(NewIdSet({1, 7}).get()),
              S_OK);
    ComPtr<IQueryFilterDefinition2> definition = QueryAs<IQueryFilterDefinition2>(filter.get());
    EXPECT_EQ(definition->put_PrefixClause(BString(L"DISTINCT")), S_OK);
    EXPECT_EQ(definition->put_PostfixClause(BString(L"ORDER BY Name")), S_OK);
    EXPECT_EQ(
        DefsOf(filter.get())->Add(QueryAs<IFilterDef>(NewXmlFilterDef(L"Doc", L"/a").get()).get()),
        S_OK);
    return filter;
  }
};

TEST_F(QueryFilterTest, NewFilterHoldsTheInitialParts) {
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  EXPECT_EQ(SubFields(filter.get()), L"*");
  EXPECT_EQ(WhereClause(filter.get()), L"");
  EXPECT_FALSE(ReferenceOf(filter.get()));
  EXPECT_EQ(Resolution(filter.get()), 0.0);
  EXPECT_FALSE(IdSetOf(filter.get()));
  EXPECT_EQ(Prefix(filter.get()), L"<null>");
  EXPECT_EQ(Postfix(filter.get()), L"<null>");
  ComPtr<IFilterDefs> defs = DefsOf(filter.get());
  ASSERT_TRUE(defs);
  EXPECT_EQ(Count(defs.get()), 0);
  // The class names an error source, so it answers ISupportErrorInfo.
  EXPECT_TRUE(QueryAs<ISupportErrorInfo>(filter.get()));
  CLSID clsid{};
  EXPECT_EQ(QueryAs<IPersist>(filter.get())->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_QueryFilter);
  EXPECT_EQ(QueryAs<IPersistStream>(filter.get())->IsDirty(), S_OK);
}

TEST_F(QueryFilterTest, NullOutPointersAreRefused) {
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  EXPECT_EQ(filter->get_SubFields(nullptr), E_POINTER);
  EXPECT_EQ(filter->get_WhereClause(nullptr), E_POINTER);
  EXPECT_EQ(filter->get_OutputSpatialReference(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(QueryAs<IQueryFilter2>(filter.get())->get_SpatialResolution(nullptr), E_POINTER);
  EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(filter.get())->get_FIDSet(nullptr), E_POINTER);
  ComPtr<IQueryFilterDefinition2> definition = QueryAs<IQueryFilterDefinition2>(filter.get());
  EXPECT_EQ(definition->get_PrefixClause(nullptr), E_POINTER);
  EXPECT_EQ(definition->get_PostfixClause(nullptr), E_POINTER);
  EXPECT_EQ(definition->get_FilterDefs(nullptr), E_POINTER);
  EXPECT_EQ(QueryAs<IClone>(filter.get())->IsEqual(nullptr, nullptr), E_POINTER);
}

TEST_F(QueryFilterTest, SubFieldsAndWhereClauseAreKeptAsGiven) {
  struct Case {
    const wchar_t* given;  // null: a null BSTR
    const wchar_t* subFields;
    const wchar_t* whereClause;
  };
  for (const Case& c :
       {Case{nullptr, L"*", L""}, Case{L"", L"*", L""}, Case{L"  A ,b  ", L"  A ,b  ", L"  A ,b  "},
        Case{L"x = 'Ä'", L"x = 'Ä'", L"x = 'Ä'"}}) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    BString given(c.given);
    EXPECT_EQ(filter->put_SubFields(given), S_OK);
    EXPECT_EQ(filter->put_WhereClause(given), S_OK);
    EXPECT_EQ(SubFields(filter.get()), c.subFields);
    EXPECT_EQ(WhereClause(filter.get()), c.whereClause);
  }
}

TEST_F(QueryFilterTest, AddFieldAppendsNamesNotListedYet) {
  struct Step {
    const wchar_t* name;
    HRESULT result;
    const wchar_t* list;
  };
  struct Case {
    const wchar_t* start;  // null: a new filter
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {nullptr, {{L"Shape", S_OK, L"*"}, {L"", S_FALSE, L"*"}}},
      {L"OBJECTID",
       {{L"Shape", S_OK, L"OBJECTID, Shape"},
        {L"SHAPE", S_OK, L"OBJECTID, Shape"},
        {L"objectid", S_OK, L"OBJECTID, Shape"},
        {L"", S_FALSE, L"OBJECTID, Shape"},
        {nullptr, S_FALSE, L"OBJECTID, Shape"},
        {L"Name", S_OK, L"OBJECTID, Shape, Name"}}},
      // Items are compared without the blanks around them; ',' is the only separator.
      {L" A , B", {{L"b", S_OK, L" A , B"}, {L"A B", S_OK, L" A , B, A B"}}},
  };
  for (const Case& c : cases) {
    ComPtr<IQueryFilter> filter = NewQueryFilter();
    if (c.start) {
      ASSERT_EQ(filter->put_SubFields(BString(c.start)), S_OK);
    }
    for (const Step& step : c.steps) {
      EXPECT_EQ(filter->AddField(BString(step.name)), step.result)
          << (step.name ? step.name : L"null");
      EXPECT_EQ(SubFields(filter.get()), step.list);
    }
  }
}

TEST_F(QueryFilterTest, OutputSpatialReferenceNeedsAFieldName) {
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  ComPtr<ISpatialReference> reference = NewSpatialReference(4326);
  EXPECT_EQ(filter->putref_OutputSpatialReference(BString(L""), reference.get()), E_INVALIDARG);
  EXPECT_EQ(filter->putref_OutputSpatialReference(nullptr, reference.get()), E_INVALIDARG);
  EXPECT_FALSE(ReferenceOf(filter.get()));

  ASSERT_EQ(filter->putref_OutputSpatialReference(BString(L"Shape"), reference.get()), S_OK);
  // One reference is held, whatever field is asked for.
  ComPtr<ISpatialReference> other;
  EXPECT_EQ(filter->get_OutputSpatialReference(BString(L"Other"), other.put()), S_OK);
  EXPECT_EQ(other.get(), reference.get());
  EXPECT_EQ(filter->putref_OutputSpatialReference(BString(L""), nullptr), S_OK);
  EXPECT_FALSE(ReferenceOf(filter.get()));
}

TEST_F(QueryFilterTest, ResolutionIdSetAndDefinitionsAreStoredAsGiven) {
  ComPtr<IQueryFilter> filter = NewQueryFilter();
  for (double value : {-3.0, 0.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(QueryAs<IQueryFilter2>(filter.get())->put_SpatialResolution(value), S_OK);
    EXPECT_EQ(Resolution(filter.get()), value);
  }
  ComPtr<IFIDSet> set = NewIdSet({3});
  ComPtr<IQueryFilterFIDSet> sets = QueryAs<IQueryFilterFIDSet>(filter.get());
  EXPECT_EQ(sets->putref_FIDSet(set.get()), S_OK);
  EXPECT_EQ(IdSetOf(filter.get()).get(), set.get());
  EXPECT_EQ(sets->putref_FIDSet(nullptr), S_OK);
  EXPECT_FALSE(IdSetOf(filter.get()));

  // A null list puts a new empty one in place of the held one.
  ComPtr<IQueryFilterDefinition2> definition = QueryAs<IQueryFilterDefinition2>(filter.get());
  ComPtr<IFilterDefs> first = DefsOf(filter.get());
  ASSERT_EQ(first->Add(QueryAs<IFilterDef>(NewXmlFilterDef(L"F", L"E").get()).get()), S_OK);
  EXPECT_EQ(definition->putref_FilterDefs(nullptr), S_OK);
  ComPtr<IFilterDefs> second = DefsOf(filter.get());
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(Count(second.get()), 0);
  EXPECT_EQ(definition->putref_FilterDefs(first.get()), S_OK);
  EXPECT_EQ(DefsOf(filter.get()).get(), first.get());

  EXPECT_EQ(definition->put_PrefixClause(BString(L"TOP 5")), S_OK);
  EXPECT_EQ(Prefix(filter.get()), L"TOP 5");
  EXPECT_EQ(definition->put_PrefixClause(nullptr), S_OK);
  EXPECT_EQ(Prefix(filter.get()), L"<null>");
  EXPECT_EQ(definition->put_PostfixClause(BString(L"")), S_OK);
  EXPECT_EQ(Postfix(filter.get()), L"");
}

// Every part that changes the rows a filter selects, or the form they come in, makes two filters
// differ; the name of the shape field given with the output reference alone does not.
TEST_F(QueryFilterTest, IsEqualComparesEveryPartThatChangesTheRows) {
  using Change = std::function<void(IQueryFilter*)>;
  struct Case {
    const char* name;
    Change change;
    bool equal;
  };
  const Case cases[] = {
      {"nothing", [](IQueryFilter*) {}, true},
      {"sub-field order", [](IQueryFilter* f) { f->put_SubFields(BString(L"Name, OBJECTID")); },
       false},
      {"blank after comma", [](IQueryFilter* f) { f->put_SubFields(BString(L"OBJECTID,Name")); },
       false},
      {"where clause case", [](IQueryFilter* f) { f->put_WhereClause(BString(L"NAME = 'a'")); },
       false},
      {"resolution", [](IQueryFilter* f) { QueryAs<IQueryFilter2>(f)->put_SpatialResolution(2.0); },
       false},
      {"other IDs",
       [](IQueryFilter* f) {
         QueryAs<IQueryFilterFIDSet>(f)->putref_FIDSet(NewIdSet({1, 8}).get());
       },
       false},
      {"no ID set", [](IQueryFilter* f) { QueryAs<IQueryFilterFIDSet>(f)->putref_FIDSet(nullptr); },
       false},
      {"same IDs in another set",
       [](IQueryFilter* f) {
         QueryAs<IQueryFilterFIDSet>(f)->putref_FIDSet(NewIdSet({7, 1}).get());
       },
       true},
      {"prefix",
       [](IQueryFilter* f) {
         QueryAs<IQueryFilterDefinition2>(f)->put_PrefixClause(BString(L"TOP 1"));
       },
       false},
      {"postfix",
       [](IQueryFilter* f) { QueryAs<IQueryFilterDefinition2>(f)->put_PostfixClause(nullptr); },
       false},
      {"filter definitions",
       [](IQueryFilter* f) {
         DefsOf(f)->Add(QueryAs<IFilterDef>(NewXmlFilterDef(L"Doc", L"/b").get()).get());
       },
       false},
      {"no filter definitions", [](IQueryFilter* f) { DefsOf(f)->RemoveAll(); }, false},
      {"other reference",
       [](IQueryFilter* f) {
         f->putref_OutputSpatialReference(BString(L"Shape"), NewSpatialReference(4269).get());
       },
       false},
      {"no reference",
       [](IQueryFilter* f) { f->putref_OutputSpatialReference(BString(L"Shape"), nullptr); },
       false},
      {"reference field name",
       [](IQueryFilter* f) {
         f->putref_OutputSpatialReference(BString(L"Geom"), NewSpatialReference(4326).get());
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IQueryFilter> a = FullFilter(), b = FullFilter();
    c.change(b.get());
    EXPECT_EQ(Equal(a.get(), b.get()), c.equal);
    EXPECT_EQ(Equal(b.get(), a.get()), c.equal);
  }
  ComPtr<IQueryFilter> filter = FullFilter();
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(QueryAs<IClone>(filter.get())->IsEqual(nullptr, &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(
      QueryAs<IClone>(filter.get())->IsEqual(QueryAs<IClone>(NewIdSet({}).get()).get(), &equal),
      S_FALSE);
}

TEST_F(QueryFilterTest, CloneCopiesEveryPartAndSharesNoObject) {
  ComPtr<IQueryFilter> source = FullFilter();
  ComPtr<IClone> made;
  ASSERT_EQ(QueryAs<IClone>(source.get())->Clone(made.put()), S_OK);
  ComPtr<IQueryFilter> clone = QueryAs<IQueryFilter>(made.get());
  EXPECT_TRUE(Equal(source.get(), clone.get()));
  EXPECT_EQ(Prefix(clone.get()), L"DISTINCT");
  EXPECT_EQ(Postfix(clone.get()), L"ORDER BY Name");

  ComPtr<IFIDSet> sourceSet = IdSetOf(source.get()), cloneSet = IdSetOf(clone.get());
  ASSERT_TRUE(cloneSet);
  EXPECT_NE(cloneSet.get(), sourceSet.get());
  EXPECT_EQ(cloneSet->Add(99), S_OK);
  VARIANT_BOOL found = VARIANT_TRUE;
  EXPECT_EQ(sourceSet->Find(99, &found), S_OK);
  EXPECT_EQ(found, VARIANT_FALSE);

  ComPtr<ISpatialReference> cloneReference = ReferenceOf(clone.get());
  ASSERT_TRUE(cloneReference);
  EXPECT_NE(cloneReference.get(), ReferenceOf(source.get()).get());
  EXPECT_TRUE(Equal(cloneReference.get(), ReferenceOf(source.get()).get()));

  ComPtr<IFilterDefs> sourceDefs = DefsOf(source.get()), cloneDefs = DefsOf(clone.get());
  EXPECT_NE(cloneDefs.get(), sourceDefs.get());
  ASSERT_EQ(Count(cloneDefs.get()), 1);
  ComPtr<IFilterDef> sourceDef, cloneDef;
  ASSERT_EQ(sourceDefs->get_Element(0, sourceDef.put()), S_OK);
  ASSERT_EQ(cloneDefs->get_Element(0, cloneDef.put()), S_OK);
  EXPECT_NE(cloneDef.get(), sourceDef.get());
  EXPECT_TRUE(Equal(cloneDef.get(), sourceDef.get()));

  VARIANT_BOOL identical = VARIANT_FALSE;
  ComPtr<IClone> own = QueryAs<IClone>(source.get());
  EXPECT_EQ(own->IsIdentical(own.get(), &identical), S_OK);
  EXPECT_EQ(identical, VARIANT_TRUE);
  EXPECT_EQ(own->IsIdentical(made.get(), &identical), S_FALSE);
  EXPECT_EQ(identical, VARIANT_FALSE);
}

TEST_F(QueryFilterTest, CloneFailsOnADefinitionThatCannotBeCopied) {
  ComPtr<IQueryFilter> source = FullFilter();
  ComPtr<IFilterDef> plain;
  ASSERT_EQ(framework::HandOutNew(new PlainFilterDef(nullptr), plain.put()), S_OK);
  ASSERT_EQ(DefsOf(source.get())->Add(plain.get()), S_OK);
  ComPtr<IClone> made;
  EXPECT_EQ(QueryAs<IClone>(source.get())->Clone(made.put()), E_FAIL);
  EXPECT_FALSE(made);
  EXPECT_EQ(QueryAs<IClone>(NewQueryFilter().get())->Assign(QueryAs<IClone>(source.get()).get()),
            E_FAIL);
}

// Assign runs the source's copy: empty texts and a missing reference of the source leave the
// target's own, while the ID set, both clauses and the definitions are always replaced.
TEST_F(QueryFilterTest, AssignReplacesOnlyWhatTheSourceHolds) {
  ComPtr<IQueryFilter> target = FullFilter();
  ComPtr<IQueryFilter> source = NewQueryFilter();
  ASSERT_EQ(QueryAs<IQueryFilter2>(source.get())->put_SpatialResolution(4.0), S_OK);
  ASSERT_EQ(QueryAs<IClone>(target.get())->Assign(QueryAs<IClone>(source.get()).get()), S_OK);
  EXPECT_EQ(SubFields(target.get()), L"*");
  EXPECT_EQ(WhereClause(target.get()), L"Name = 'a'");
  EXPECT_TRUE(ReferenceOf(target.get()));
  EXPECT_EQ(Resolution(target.get()), 4.0);
  EXPECT_FALSE(IdSetOf(target.get()));
  EXPECT_EQ(Prefix(target.get()), L"<null>");
  EXPECT_EQ(Postfix(target.get()), L"<null>");
  EXPECT_EQ(Count(DefsOf(target.get()).get()), 0);

  ComPtr<IClone> clone = QueryAs<IClone>(target.get());
  EXPECT_EQ(clone->Assign(nullptr), E_INVALIDARG);
  EXPECT_EQ(clone->Assign(QueryAs<IClone>(NewIdSet({1}).get()).get()), E_FAIL);
}

}  // namespace

}  // namespace recordkit
