// Stream and XML forms of query and spatial filters: what each document release gets, what the
// readers keep, refuse and skip.
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/system/object_stream.h>
#include <interfaces/xml/xml_serialize.h>
#include <test_support/persisted_forms.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>
#include <zyqcore/string.h>
#include <zyqcore/xml_namespace.h>

#include <cstring>

#include "filter_test_support.h"

namespace recordkit {

namespace {

SHORT VersionWord(const std::string& bytes, size_t offset = 0) {
  SHORT version = 0;
  if (bytes.size() >= offset + sizeof version)
    std::memcpy(&version, bytes.data() + offset, sizeof version);
  return version;
}

std::wstring Clause(IUnknown* filter, bool prefix) {
  BString text;
  ComPtr<IQueryFilterDefinition2> definition = QueryAs<IQueryFilterDefinition2>(filter);
  EXPECT_EQ(prefix ? definition->get_PrefixClause(&text) : definition->get_PostfixClause(&text),
            S_OK);
  return FilterTest::Text(text);
}

// The field names of a filter's definitions, in order.
std::vector<std::wstring> DefinitionFields(IUnknown* filter) {
  ComPtr<IFilterDefs> defs;
  EXPECT_EQ(QueryAs<IQueryFilterDefinition2>(filter)->get_FilterDefs(defs.put()), S_OK);
  std::vector<std::wstring> fields;
  LONG count = 0;
  if (defs) defs->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IFilterDef> element;
    EXPECT_EQ(defs->get_Element(i, element.put()), S_OK);
    BString field;
    EXPECT_EQ(QueryAs<IXMLFilterDef>(element.get())->get_FieldName(&field), S_OK);
    fields.push_back(FilterTest::Text(field));
  }
  return fields;
}

std::wstring SubFields(IQueryFilter* filter) {
  BString text;
  EXPECT_EQ(filter->get_SubFields(&text), S_OK);
  return FilterTest::Text(text);
}

bool Contains(const std::string& text, const char* element) {
  return text.find(std::string("<") + element) != std::string::npos;
}

constexpr const char* kQueryElements[] = {"SubFields",
                                          "WhereClause",
                                          "SpatialReferenceFieldName",
                                          "OutputSpatialReference",
                                          "Resolution",
                                          "FIDSet",
                                          "PostfixClause",
                                          "FilterDefs",
                                          "PrefixClause"};
constexpr const char* kSpatialElements[] = {"SearchOrder",           "SpatialRel",
                                            "SpatialRelDescription", "FilterGeometry",
                                            "GeometryFieldName",     "FilterOwnsGeometry"};

class FilterPersistenceTest : public FilterTest {
 protected:
  // A filter with every part set; `tag` tells filters apart; `withReference` false leaves the
  // output reference out.
  ComPtr<IQueryFilter> FullFilter(const wchar_t* tag, REFCLSID clsid = CLSID_QueryFilter,
                                  bool withReference = true) {
    ComPtr<IQueryFilter> filter = New<IQueryFilter>(clsid);
    std::wstring t(tag);
    EXPECT_EQ(filter->put_SubFields(BString((L"OBJECTID, " + t).c_str())), S_OK);
    EXPECT_EQ(filter->put_WhereClause(BString((t + L" > 1").c_str())), S_OK);
    ComPtr<ISpatialReference> reference = withReference ? NewSpatialReference(4326) : nullptr;
    EXPECT_EQ(filter->putref_OutputSpatialReference(BString(L"Shape"), reference.get()), S_OK);
    EXPECT_EQ(QueryAs<IQueryFilter2>(filter.get())->put_SpatialResolution(0.125), S_OK);
    EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(filter.get())->putref_FIDSet(NewIdSet({2, 40}).get()),
              S_OK);
    ComPtr<IQueryFilterDefinition2> definition = QueryAs<IQueryFilterDefinition2>(filter.get());
    EXPECT_EQ(definition->put_PrefixClause(BString((L"prefix " + t).c_str())), S_OK);
    EXPECT_EQ(definition->put_PostfixClause(BString((L"postfix " + t).c_str())), S_OK);
    ComPtr<IFilterDefs> defs;
    EXPECT_EQ(definition->get_FilterDefs(defs.put()), S_OK);
    EXPECT_EQ(defs->Add(QueryAs<IFilterDef>(NewXmlFilterDef(tag, L"/x").get()).get()), S_OK);
    return filter;
  }

  ComPtr<ISpatialFilter> FullSpatialFilter(bool withReference = true) {
    ComPtr<ISpatialFilter> filter =
        QueryAs<ISpatialFilter>(FullFilter(L"S", CLSID_SpatialFilter, withReference).get());
    EXPECT_EQ(filter->put_SearchOrder(ovixSearchOrderAttribute), S_OK);
    EXPECT_EQ(filter->put_SpatialRel(ovixSpatialRelCrosses), S_OK);
    EXPECT_EQ(filter->put_SpatialRelDescription(BString(L"FF*FF****")), S_OK);
    EXPECT_EQ(filter->putref_GeometryEx(NewPoint(3, 4).get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(filter->put_GeometryField(BString(L"Shape")), S_OK);
    return filter;
  }

  // The stream of a query filter of version 2: the version 1 form of `filter`, its postfix clause
  // and the definitions as a count and that many objects.
  std::string VersionTwoStream(IUnknown* filter, const std::vector<std::wstring>& fields,
                               LONG count) {
    std::string bytes = Saved(filter, ovixTarvolaVersion1);
    SHORT two = 2;
    std::memcpy(bytes.data(), &two, sizeof two);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
    EXPECT_EQ(ZyqStreamWrite(stream.get(), bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
    EXPECT_EQ(WriteString(stream.get(), BString(L"v2 postfix")), S_OK);
    EXPECT_EQ(ZyqStreamWrite(stream.get(), &count, sizeof count), S_OK);
    for (const std::wstring& field : fields) {
      EXPECT_EQ(SaveObject(NewXmlFilterDef(field.c_str(), L"/y").get(), stream.get(), TRUE), S_OK);
    }
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::string out(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(ZyqStreamRead(stream.get(), out.data(), static_cast<ULONG>(out.size())), S_OK);
    return out;
  }
};

// Releases 0 and 1 get version 1 (no clauses, no definitions), 2 and 3 version 3 (postfix clause
// and definitions), 4 version 4 (with the prefix clause). A reader keeps what the version lacks.
TEST_F(FilterPersistenceTest, StreamFormFollowsTheDocumentRelease) {
  struct Case {
    ovixTarvolaVersion release;
    SHORT version;
    bool postfixAndDefinitions;
    bool prefix;
  };
  for (const Case& c :
       {Case{ovixTarvolaVersion0, 1, false, false}, Case{ovixTarvolaVersion1, 1, false, false},
        Case{ovixTarvolaVersion2, 3, true, false}, Case{ovixTarvolaVersion3, 3, true, false},
        Case{ovixTarvolaVersion4, 4, true, true}}) {
    SCOPED_TRACE(c.release);
    ComPtr<IQueryFilter> source = FullFilter(L"W");
    // ID sets have no form in release 0 documents.
    bool idSet = c.release != ovixTarvolaVersion0;
    if (!idSet) {
      ASSERT_EQ(QueryAs<IQueryFilterFIDSet>(source.get())->putref_FIDSet(nullptr), S_OK);
    }
    std::string bytes = Saved(source.get(), c.release);
    EXPECT_EQ(VersionWord(bytes), c.version);

    ComPtr<IQueryFilter> reader = FullFilter(L"R");
    ASSERT_EQ(LoadInto(reader.get(), bytes), S_OK);
    EXPECT_EQ(SubFields(reader.get()), L"OBJECTID, W");
    BString where;
    EXPECT_EQ(reader->get_WhereClause(&where), S_OK);
    EXPECT_EQ(Text(where), L"W > 1");
    ComPtr<IFIDSet> set;
    EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(reader.get())->get_FIDSet(set.put()), S_OK);
    EXPECT_EQ(Equal(set.get(), NewIdSet({2, 40}).get()), idSet);
    EXPECT_EQ(static_cast<bool>(set), idSet);
    EXPECT_EQ(Clause(reader.get(), false), c.postfixAndDefinitions ? L"postfix W" : L"postfix R");
    EXPECT_EQ(DefinitionFields(reader.get()),
              std::vector<std::wstring>{c.postfixAndDefinitions ? L"W" : L"R"});
    EXPECT_EQ(Clause(reader.get(), true), c.prefix ? L"prefix W" : L"prefix R");
    EXPECT_EQ(Equal(reader.get(), source.get()), c.prefix);

    // A new filter reads clauses of its own only from the versions that carry them.
    ComPtr<IQueryFilter> fresh = NewQueryFilter();
    ASSERT_EQ(LoadInto(fresh.get(), bytes), S_OK);
    EXPECT_EQ(Clause(fresh.get(), false), c.postfixAndDefinitions ? L"postfix W" : L"<null>");
    EXPECT_EQ(DefinitionFields(fresh.get()).size(), c.postfixAndDefinitions ? 1u : 0u);
  }
}

TEST_F(FilterPersistenceTest, VersionTwoDefinitionsReplaceTheReadersList) {
  ComPtr<IQueryFilter> reader = FullFilter(L"R");
  std::string bytes = VersionTwoStream(FullFilter(L"W").get(), {L"A", L"B", L"C"}, 3);
  ASSERT_EQ(LoadInto(reader.get(), bytes), S_OK);
  EXPECT_EQ(DefinitionFields(reader.get()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
  EXPECT_EQ(Clause(reader.get(), false), L"v2 postfix");
  EXPECT_EQ(Clause(reader.get(), true), L"prefix R");

  // A count that the stream cannot hold is refused before anything is made for it.
  ComPtr<IQueryFilter> damaged = NewQueryFilter();
  EXPECT_TRUE(FAILED(
      LoadInto(damaged.get(), VersionTwoStream(FullFilter(L"W").get(), {L"A"}, 0x7FFFFFFF))));
}

TEST_F(FilterPersistenceTest, VersionsOutsideTheKnownOnesAreRefused) {
  struct Case {
    const CLSID* clsid;
    SHORT version;
  };
  for (const Case& c :
       {Case{&CLSID_QueryFilter, 0}, Case{&CLSID_QueryFilter, -1}, Case{&CLSID_QueryFilter, 5},
        Case{&CLSID_SpatialFilter, 0}, Case{&CLSID_SpatialFilter, 2}}) {
    SCOPED_TRACE(c.version);
    ComPtr<IQueryFilter> filter = FullFilter(L"K", *c.clsid);
    std::string bytes = Saved(filter.get());
    std::memcpy(bytes.data(), &c.version, sizeof c.version);
    ComPtr<IClone> before;
    ASSERT_EQ(QueryAs<IClone>(filter.get())->Clone(before.put()), S_OK);
    EXPECT_EQ(LoadInto(filter.get(), bytes), E_FAIL);
    EXPECT_TRUE(Equal(filter.get(), before.get()));
  }
}

// An ID set has no form in a release 0 document: a filter that holds one refuses such a save
// before writing anything, instead of writing an ID set that no reader can load. Without the set,
// or for release 1, the filter is written and read back whole.
TEST_F(FilterPersistenceTest, IdSetIsNeverWrittenWhereItCannotBeRead) {
  for (REFCLSID clsid : {CLSID_QueryFilter, CLSID_SpatialFilter}) {
    ComPtr<IQueryFilter> source = FullFilter(L"F", clsid);
    ComPtr<IObjectStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.put()), S_OK);
    ASSERT_EQ(stream->put_DocumentVersion(ovixTarvolaVersion0), S_OK);
    ComPtr<IStream> bytes = QueryAs<IStream>(stream.get());
    EXPECT_EQ(QueryAs<IPersistStream>(source.get())->Save(bytes.get(), TRUE), E_FAIL);
    EXPECT_EQ(test_support::StreamContents(bytes.get()), "");

    ComPtr<IQueryFilter> reader = New<IQueryFilter>(clsid);
    ASSERT_EQ(LoadInto(reader.get(), Saved(source.get(), ovixTarvolaVersion1)), S_OK);
    ComPtr<IFIDSet> set;
    EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(reader.get())->get_FIDSet(set.put()), S_OK);
    EXPECT_TRUE(Equal(set.get(), NewIdSet({2, 40}).get()));

    ASSERT_EQ(QueryAs<IQueryFilterFIDSet>(source.get())->putref_FIDSet(nullptr), S_OK);
    ASSERT_EQ(LoadInto(reader.get(), Saved(source.get(), ovixTarvolaVersion0)), S_OK);
    EXPECT_EQ(QueryAs<IQueryFilterFIDSet>(reader.get())->get_FIDSet(set.put()), S_OK);
    EXPECT_FALSE(set);
    BString where;
    EXPECT_EQ(reader->get_WhereClause(&where), S_OK);
    EXPECT_EQ(Text(where), L"F > 1");
  }
}

TEST_F(FilterPersistenceTest, SpatialFilterCarriesItsQueryPartInEveryRelease) {
  ComPtr<ISpatialFilter> source = FullSpatialFilter();
  ASSERT_EQ(QueryAs<IQueryFilterFIDSet>(source.get())->putref_FIDSet(nullptr), S_OK);
  std::string old = Saved(source.get(), ovixTarvolaVersion0);
  EXPECT_EQ(VersionWord(old, 0), 1);
  EXPECT_EQ(VersionWord(old, 2), 1);
  ComPtr<ISpatialFilter> oldReader = NewSpatialFilter();
  EXPECT_EQ(LoadInto(oldReader.get(), old), S_OK);
  ASSERT_EQ(QueryAs<IQueryFilterFIDSet>(source.get())->putref_FIDSet(NewIdSet({2, 40}).get()),
            S_OK);

  std::string bytes = Saved(source.get());
  EXPECT_EQ(VersionWord(bytes, 2), 4);
  ComPtr<ISpatialFilter> reader = NewSpatialFilter();
  ASSERT_EQ(LoadInto(reader.get(), bytes), S_OK);
  EXPECT_TRUE(Equal(reader.get(), source.get()));
  ovixSearchOrder order = ovixSearchOrderSpatial;
  EXPECT_EQ(reader->get_SearchOrder(&order), S_OK);
  EXPECT_EQ(order, ovixSearchOrderAttribute);
  BString description;
  EXPECT_EQ(reader->get_SpatialRelDescription(&description), S_OK);
  EXPECT_EQ(Text(description), L"FF*FF****");
  VARIANT_BOOL owns = VARIANT_FALSE;
  EXPECT_EQ(reader->get_FilterOwnsGeometry(&owns), S_OK);
  EXPECT_EQ(owns, VARIANT_TRUE);

  // Every shorter stream fails to load, whichever field it stops in.
  for (size_t length = 0; length < bytes.size(); ++length) {
    ComPtr<ISpatialFilter> truncated = NewSpatialFilter();
    EXPECT_TRUE(FAILED(LoadInto(truncated.get(), bytes.substr(0, length)))) << length;
  }
}

TEST_F(FilterPersistenceTest, XmlElementsFollowTheDocumentNamespace) {
  struct Case {
    const wchar_t* ns;
    size_t queryElements;
  };
  for (const Case& c : {Case{c_xml_ns_ovix_90, 6}, Case{c_xml_ns_ovix_92, 8},
                        Case{c_xml_ns_ovix_93, 8}, Case{c_xml_ns_ovix, 9}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.ns)));
    std::string query = WriteXml(FullFilter(L"X").get(), c.ns);
    for (size_t i = 0; i < std::size(kQueryElements); ++i) {
      EXPECT_EQ(Contains(query, kQueryElements[i]), i < c.queryElements) << kQueryElements[i];
    }
    // The spatial filter writes all of its elements whatever the document's namespace.
    ComPtr<ISpatialFilter> spatial = FullSpatialFilter();
    std::string text = WriteXml(spatial.get(), c.ns);
    for (const char* element : kQueryElements) EXPECT_TRUE(Contains(text, element)) << element;
    for (const char* element : kSpatialElements) EXPECT_TRUE(Contains(text, element)) << element;
  }
}

TEST_F(FilterPersistenceTest, XmlReadsBackWhatWasWritten) {
  for (REFCLSID clsid : {CLSID_QueryFilter, CLSID_SpatialFilter}) {
    ComPtr<IQueryFilter> source = FullFilter(L"X", clsid);
    if (ComPtr<ISpatialFilter> spatial = QueryAs<ISpatialFilter>(source.get())) {
      ASSERT_EQ(spatial->putref_Geometry(NewPoint(7, 8).get()), S_OK);
      ASSERT_EQ(spatial->put_SpatialRel(ovixSpatialRelTouches), S_OK);
      ASSERT_EQ(spatial->put_SearchOrder(ovixSearchOrderAttribute), S_OK);
      ASSERT_EQ(spatial->put_GeometryField(BString(L"Shape")), S_OK);
    }
    ComPtr<IUnknown> read;
    ASSERT_EQ(ReadXml(WriteXml(source.get()), &read), S_OK);
    EXPECT_TRUE(Equal(read.get(), source.get()));
    EXPECT_EQ(Clause(read.get(), true), L"prefix X");
    if (ComPtr<ISpatialFilter> spatial = QueryAs<ISpatialFilter>(read.get())) {
      ovixSearchOrder order = ovixSearchOrderSpatial;
      EXPECT_EQ(spatial->get_SearchOrder(&order), S_OK);
      EXPECT_EQ(order, ovixSearchOrderAttribute);
    }
  }
}

// The shape read from XML is kept as it is, without the relational check of putref_Geometry.
TEST_F(FilterPersistenceTest, XmlShapeWithoutRelationalOperatorIsKept) {
  ComPtr<ISpatialFilter> source = NewSpatialFilter();
  ASSERT_EQ(source->putref_Geometry(NewMultiPatch().get()), GDB_E_SHAPE_WITHOUT_RELATIONS);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(WriteXml(source.get()), &read), S_OK);
  ComPtr<IGeometry> shape;
  ASSERT_EQ(QueryAs<ISpatialFilter>(read.get())->get_Geometry(shape.put()), S_OK);
  ASSERT_TRUE(shape);
  ovixGeometryType type = ovixGeometryNull;
  EXPECT_EQ(shape->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, ovixGeometryMultiPatch);
}

// A document names only some elements: the others keep the new filter's own parts.
TEST_F(FilterPersistenceTest, XmlElementsThatAreAbsentChangeNothing) {
  std::string text = WriteXml(NewQueryFilter().get());
  size_t open = text.find("<SubFields>");
  size_t close = text.find("</QueryFilter>");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  std::string onlyWhere =
      text.substr(0, open) + "<WhereClause>B = 2</WhereClause>" + text.substr(close);
  ComPtr<IUnknown> read;
  ASSERT_EQ(ReadXml(onlyWhere, &read), S_OK);
  ComPtr<IQueryFilter> expected = NewQueryFilter();
  ASSERT_EQ(expected->put_WhereClause(BString(L"B = 2")), S_OK);
  EXPECT_TRUE(Equal(read.get(), expected.get()));

  // An empty sub-field list read from a document stays empty, in XML and then in a stream.
  std::string emptyFields = text.substr(0, open) + "<SubFields></SubFields>" + text.substr(close);
  ASSERT_EQ(ReadXml(emptyFields, &read), S_OK);
  ComPtr<IQueryFilter> filter = QueryAs<IQueryFilter>(read.get());
  EXPECT_EQ(SubFields(filter.get()), L"");
  ComPtr<IQueryFilter> reloaded = NewQueryFilter();
  ASSERT_EQ(LoadInto(reloaded.get(), Saved(filter.get())), S_OK);
  EXPECT_EQ(SubFields(reloaded.get()), L"");
  // Such a list takes the first field added as it is.
  EXPECT_EQ(reloaded->AddField(BString(L"Name")), S_OK);
  EXPECT_EQ(SubFields(reloaded.get()), L"Name");
}

TEST_F(FilterPersistenceTest, NullArgumentsAreRefused) {
  for (REFCLSID clsid : {CLSID_QueryFilter, CLSID_SpatialFilter}) {
    ComPtr<IQueryFilter> filter = New<IQueryFilter>(clsid);
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(filter.get());
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    ComPtr<IXMLSerialize> xml = QueryAs<IXMLSerialize>(filter.get());
    EXPECT_EQ(xml->Serialize(nullptr), E_POINTER);
    EXPECT_EQ(xml->Deserialize(nullptr), E_POINTER);
  }
}

}  // namespace

}  // namespace recordkit
