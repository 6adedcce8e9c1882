// The query processor: composing SELECT texts, preparing scan contexts from statements, statement
// texts and query filters (where clause, ID set, spatial part, output spatial reference, XML
// condition), opening the table a statement works on, and refusing what does not parse or check.
#include <ids/objects/query_def.h>
#include <interfaces/geodatabase/collections.h>
#include <interfaces/geodatabase/result_codes.h>
#include <interfaces/geodatabase/xml_filter_def.h>
#include <interfaces/geometry/geometry.h>
#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>

#include <memory>
#include <string>

#include "catalog_fixture.h"
#include "queries/query_processor.h"
#include "table_schema.h"

namespace folderstore {
namespace {

using recordkitlib::SqlStatement;

// The description of the thread's last error, or "" when there is none.
std::wstring LastErrorText() {
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.put()) != S_OK || !error) return L"";
  BString text;
  error->GetDescription(&text);
  return text.get() ? text.get() : L"";
}

// The object's reference count.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

std::unique_ptr<SqlStatement> Parse(const wchar_t* text) {
  SqlStatement* statement = nullptr;
  const int32_t status = recordkitlib::SqlParse::ParseSqlStatement(text, &statement);
  EXPECT_TRUE(status == recordkitlib::SqlStatusOk || status == recordkitlib::SqlStatusUntyped)
      << status;
  return std::unique_ptr<SqlStatement>(statement);
}

TEST(QueryProcessorTextTest, ComposesTheSelectFromItsFiveParts) {
  struct Case {
    const wchar_t *prefix, *subFields, *tables, *where, *postfix, *expected;
  };
  const Case cases[] = {
      {L"DISTINCT", L"A,B", L"T", L"", L"ORDER BY A", L"SELECT DISTINCT A,B FROM T ORDER BY A"},
      {nullptr, L"A", L"T", nullptr, nullptr, L"SELECT A FROM T"},
      {L"", L"A", L"T", L"", L"", L"SELECT A FROM T"},
      {nullptr, L"*", L"T", L"A > 1", nullptr, L"SELECT * FROM T WHERE A > 1"},
      {L"TOP", L"A", L"T,U", L"A = 'x'", L"ORDER BY A DESC",
       L"SELECT TOP A FROM T,U WHERE A = 'x' ORDER BY A DESC"},
  };
  for (const Case& c : cases) {
    String text;
    QueryProcessor::ComposeSelectStatement(c.prefix, c.subFields, c.tables, c.where, c.postfix,
                                           text);
    EXPECT_STREQ(text.c_str(), c.expected);
  }
}

class QueryProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(S_OK, libraries_.registered()); }

  ComPtr<ISpatialFilter> SpatialFilter(ovixSpatialRelEnum relation, const wchar_t* description,
                                       bool withShape) {
    auto filter = test_support::CreateObject<ISpatialFilter>(CLSID_SpatialFilter);
    EXPECT_TRUE(filter);
    if (!filter) return nullptr;
    if (withShape) {
      auto box = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
      EXPECT_TRUE(box);
      box->PutCoords(0, 0, 10, 10);
      EXPECT_EQ(S_OK, filter->putref_Geometry(QueryAs<IGeometry>(box.get()).get()));
    }
    EXPECT_EQ(S_OK, filter->put_SpatialRel(relation));
    if (description) {
      EXPECT_EQ(S_OK, filter->put_SpatialRelDescription(BString(description)));
    }
    return filter;
  }

  test_support::RegisteredLibraries libraries_{"ovix_strataform", "ovix_objects", "ovix_xml",
                                               "ovix_geometry", "ovix_recordkit"};
};

TEST_F(QueryProcessorTest, TheRelationSetsTheTwoRowTestsAndTheIndexUse) {
  struct Case {
    ovixSpatialRelEnum relation;
    const wchar_t* description;
    bool withShape;
    ovixSpatialRelEnum relationAfter;
    uint8_t perRowTest, exactTest, noSpatialIndex;
    const wchar_t* relationText;
  };
  const Case cases[] = {
      {ovixSpatialRelIntersects, nullptr, true, ovixSpatialRelIntersects, 1, 1, 0, nullptr},
      {ovixSpatialRelEnvelopeIntersects, nullptr, true, ovixSpatialRelEnvelopeIntersects, 1, 0, 0,
       nullptr},
      {ovixSpatialRelIndexIntersects, nullptr, true, ovixSpatialRelIndexIntersects, 0, 0, 0,
       nullptr},
      {ovixSpatialRelWithin, nullptr, true, ovixSpatialRelWithin, 1, 1, 0, nullptr},
      {ovixSpatialRelRelation, L"FF*FF****", true, ovixSpatialRelRelation, 1, 1, 1,
       L"RELATE(G1, G2, 'FF*FF****')"},
      {ovixSpatialRelRelation, L"ff1ff0102", true, ovixSpatialRelRelation, 1, 1, 1,
       L"RELATE(G1, G2, 'ff1ff0102')"},
      {ovixSpatialRelRelation, L"T********", true, ovixSpatialRelRelation, 1, 1, 0,
       L"RELATE(G1, G2, 'T********')"},
      {ovixSpatialRelRelation, L"FF", true, ovixSpatialRelRelation, 1, 1, 1,
       L"RELATE(G1, G2, 'FF')"},
      {ovixSpatialRelRelation, L"FFF", true, ovixSpatialRelRelation, 1, 1, 1,
       L"RELATE(G1, G2, 'FFF')"},
      {ovixSpatialRelRelation, L"FF*T*****", true, ovixSpatialRelRelation, 1, 1, 0,
       L"RELATE(G1, G2, 'FF*T*****')"},
      // An empty description drops the spatial part.
      {ovixSpatialRelRelation, L"", true, ovixSpatialRelUndefined, 0, 1, 0, nullptr},
      // A filter without a shape has no spatial part.
      {ovixSpatialRelIntersects, nullptr, false, ovixSpatialRelUndefined, 0, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relation << " "
                                    << (c.description ? String(c.description).ToMultiByte() : ""));
    ComPtr<ISpatialFilter> filter = SpatialFilter(c.relation, c.description, c.withShape);
    ASSERT_TRUE(filter);
    ScanContext context(0);
    EXPECT_EQ(S_OK, QueryProcessor::SetupSpatialFilter(filter.get(), context));
    const SpatialFilterBlock& block = context.spatialFilter;
    EXPECT_EQ(block.relation, c.relationAfter);
    EXPECT_EQ(block.active, c.perRowTest);
    EXPECT_EQ(block.exactTestNeeded, c.exactTest);
    EXPECT_EQ(block.noSpatialIndex, c.noSpatialIndex);
    if (c.relationText) {
      ASSERT_NE(block.relationDescription, nullptr);
      EXPECT_STREQ(block.relationDescription, c.relationText);
    } else {
      EXPECT_EQ(block.relationDescription, nullptr);
    }
    EXPECT_EQ(block.geometry != nullptr, c.withShape && c.relationAfter != ovixSpatialRelUndefined);
  }
}

TEST_F(QueryProcessorTest, AStatementTextIsParsedAndOwnedByTheContext) {
  QueryProcessor processor(nullptr);
  struct Case {
    const wchar_t* text;
    bool hasWhere;
  };
  const Case cases[] = {
      {L"SELECT a, b FROM t WHERE a > 1", true}, {L"SELECT * FROM t", false},
      {L"DELETE FROM t WHERE b = 'x'", true},    {L"UPDATE t SET a = 2 WHERE a < 0", true},
      {L"INSERT INTO t (a) VALUES (1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).ToMultiByte());
    ScanContext context(0);
    ASSERT_EQ(S_OK, processor.Prepare(String(c.text), true, Catalog::AccessRead, context, nullptr));
    ASSERT_NE(context.statement, nullptr);
    EXPECT_EQ(context.ownsStatement, 1);
    EXPECT_EQ(context.noCopy, 1);
    EXPECT_EQ(context.whereClause != nullptr, c.hasWhere);
    EXPECT_EQ(context.whereClause, context.statement->GetWhereClause());
  }
}

TEST_F(QueryProcessorTest, ATextThatDoesNotParseIsRefusedWithTheText) {
  QueryProcessor processor(nullptr);
  for (const wchar_t* text :
       {L"SELECT FROM", L"SELECT a FROM t WHERE",
        L"SELECT a FROM t WHERE a = 'x' OR 1; DROP TABLE t", L"", L"WHERE a = 1"}) {
    SCOPED_TRACE(String(text).ToMultiByte());
    ScanContext context(0);
    EXPECT_EQ(GDB_E_SQL_NOT_SUPPORTED,
              processor.Prepare(String(text), false, Catalog::AccessRead, context, nullptr));
    EXPECT_EQ(context.statement, nullptr);
    EXPECT_EQ(context.whereClause, nullptr);
    if (*text) {
      EXPECT_NE(LastErrorText().find(text), std::wstring::npos);
    }
  }
}

TEST_F(QueryProcessorTest, ACallersStatementStaysTheCallersAndAFailedCheckIsRefused) {
  QueryProcessor processor(nullptr);
  std::unique_ptr<SqlStatement> statement = Parse(L"SELECT a FROM t WHERE a > 1");
  ASSERT_TRUE(statement);
  {
    ScanContext context(0);
    ASSERT_EQ(S_OK,
              processor.Prepare(statement.get(), false, Catalog::AccessRead, context, nullptr));
    EXPECT_EQ(context.statement, statement.get());
    EXPECT_EQ(context.ownsStatement, 0);
    EXPECT_EQ(context.noCopy, 0);
    EXPECT_NE(context.whereClause, nullptr);
  }  // the context leaves the statement alone
  EXPECT_EQ(statement->GetStatementType(), recordkitlib::SqlStatementSelect);

  // A sum of texts fails the statement's own check once the column is typed.
  std::unique_ptr<SqlStatement> sum = Parse(L"SELECT SUM(name) FROM t");
  ASSERT_TRUE(sum);
  ASSERT_EQ(S_OK, sum->GetSymbolTable()->SetColumnType(0, recordkitlib::DataTypeText));
  sum->GetSymbolTable()->SetTypesSet(true);
  ScanContext context(0);
  EXPECT_EQ(GDB_E_SQL_NOT_SUPPORTED,
            processor.Prepare(sum.get(), false, Catalog::AccessRead, context, nullptr));
  EXPECT_EQ(context.statement, nullptr);
  EXPECT_EQ(sum->GetStatementType(), recordkitlib::SqlStatementSelect);  // still the caller's

  // Execute needs a prepared statement.
  EXPECT_EQ(E_UNEXPECTED, processor.Execute(nullptr, context, nullptr));
}

class QueryProcessorCatalogTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    ASSERT_EQ(S_OK, catalog_->CreateDatabase(3, 0, 0));
    ComPtr<IFields> fields = MakeFields({MakeField({L"OBJECTID", ovixFieldTypeOID}),
                                         MakeField({L"val", ovixFieldTypeInteger}),
                                         MakeField({L"label", ovixFieldTypeString, 40})});
    ASSERT_EQ(S_OK, catalog_->CreateTable(L"Roads", fields.get(), L"", nullptr));
    ASSERT_EQ(S_OK, catalog_->CreateTable(L"Rivers", fields.get(), L"", nullptr));
  }
};

TEST_F(QueryProcessorCatalogTest, TheStatementsTableIsLentFromTheCatalog) {
  QueryProcessor processor(catalog_.get());
  struct Case {
    const wchar_t* text;
    HRESULT expected;
    const wchar_t* table;
  };
  const Case cases[] = {
      {L"SELECT * FROM roads WHERE val > 1", S_OK, L"Roads"},
      {L"DELETE FROM RIVERS WHERE val = 2", S_OK, L"Rivers"},
      {L"UPDATE Roads SET val = 1", S_OK, L"Roads"},
      {L"SELECT * FROM Roads, Rivers", E_UNEXPECTED, nullptr},
      {L"INSERT INTO Roads (val) VALUES (1)", E_UNEXPECTED, nullptr},
      {L"DROP TABLE Roads", E_UNEXPECTED, nullptr},
      {L"SELECT * FROM Lakes", GDB_E_DATASET_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.text).ToMultiByte());
    for (Catalog::fileAccessMode mode : {Catalog::AccessRead, Catalog::AccessWrite}) {
      ScanContext context(0);
      Datafile* datafile = nullptr;
      EXPECT_EQ(c.expected, processor.Prepare(String(c.text), false, mode, context, &datafile));
      if (!c.table) {
        EXPECT_EQ(datafile, nullptr);
        continue;
      }
      ASSERT_NE(datafile, nullptr);
      EXPECT_EQ(datafile->GetTableName().CompareNoCase(c.table), 0);
      EXPECT_TRUE(catalog_->DatafileValid(c.table, datafile));
      EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(c.table));
    }
  }
}

// A query definition over the given tables.
ComPtr<IQueryDef> QueryDef(const wchar_t* tables) {
  auto definition = test_support::CreateObject<IQueryDef>(CLSID_QueryDef);
  EXPECT_TRUE(definition);
  if (definition) {
    EXPECT_EQ(S_OK, definition->put_Tables(BString(tables)));
  }
  return definition;
}

TEST_F(QueryProcessorCatalogTest, AFilterBecomesTheSelectWithItsIdsShapeAndSpatialReference) {
  QueryProcessor processor(catalog_.get());
  auto filter = test_support::CreateObject<ISpatialFilter>(CLSID_SpatialFilter);
  ASSERT_TRUE(filter);
  ASSERT_EQ(S_OK, filter->put_SubFields(BString(L"OBJECTID,val")));
  ASSERT_EQ(S_OK, filter->put_WhereClause(BString(L"val > 5")));
  auto definition = QueryAs<IQueryFilterDefinition2>(filter.get());
  ASSERT_TRUE(definition);
  ASSERT_EQ(S_OK, definition->put_PrefixClause(BString(L"DISTINCT")));
  ASSERT_EQ(S_OK, definition->put_PostfixClause(BString(L"ORDER BY val")));
  auto ids = test_support::CreateObject<IFIDSet>(CLSID_FIDSet);
  ASSERT_TRUE(ids);
  ids->Add(3);
  ASSERT_EQ(S_OK, QueryAs<IQueryFilterFIDSet>(filter.get())->putref_FIDSet(ids.get()));
  auto box = test_support::CreateObject<IEnvelope>(CLSID_Envelope);
  ASSERT_TRUE(box);
  box->PutCoords(0, 0, 1, 1);
  ASSERT_EQ(S_OK, filter->putref_Geometry(QueryAs<IGeometry>(box.get()).get()));
  ASSERT_EQ(S_OK, filter->put_SpatialRel(ovixSpatialRelEnvelopeIntersects));
  ComPtr<ISpatialReference> reference = MakeSpatialReference(0);
  ASSERT_TRUE(reference);
  ASSERT_EQ(S_OK, filter->putref_OutputSpatialReference(BString(L"SHAPE"), reference.get()));

  const ULONG idReferences = References(ids.get());
  const ULONG referenceReferences = References(reference.get());
  ComPtr<IQueryDef> queryDef = QueryDef(L"Roads");
  {
    ScanContext context(0);
    Datafile* datafile = nullptr;
    ASSERT_EQ(S_OK, processor.Prepare(filter.get(), queryDef.get(), true, Catalog::AccessRead,
                                      context, &datafile));
    ASSERT_NE(datafile, nullptr);
    EXPECT_EQ(datafile->GetTableName().CompareNoCase(L"Roads"), 0);
    EXPECT_EQ(S_OK, catalog_->ReleaseDatafile(L"Roads"));

    ASSERT_NE(context.statement, nullptr);
    EXPECT_EQ(context.ownsStatement, 1);
    EXPECT_EQ(context.noCopy, 1);
    auto* select = static_cast<recordkitlib::SqlSelectStatement*>(context.statement);
    ASSERT_EQ(select->GetStatementType(), recordkitlib::SqlStatementSelect);
    EXPECT_TRUE(select->IsDistinct());
    EXPECT_EQ(select->GetOrderByCount(), 1);
    EXPECT_EQ(context.whereClause, select->GetWhereClause());
    ASSERT_NE(context.whereClause, nullptr);
    EXPECT_EQ(context.restrictingIds, ids.get());
    EXPECT_EQ(context.outputSpatialReference, reference.get());
    EXPECT_EQ(context.spatialFilter.relation, ovixSpatialRelEnvelopeIntersects);
    EXPECT_EQ(context.spatialFilter.active, 1);
    EXPECT_EQ(context.spatialFilter.exactTestNeeded, 0);
    EXPECT_NE(context.spatialFilter.geometry, nullptr);
    EXPECT_EQ(context.xpathQuery, nullptr);
  }
  // The context gave back every reference it held.
  EXPECT_EQ(References(ids.get()), idReferences);
  EXPECT_EQ(References(reference.get()), referenceReferences);

  // A plain query filter without ID set: no ID set, no spatial part; no table file asked for.
  auto plain = test_support::CreateObject<IQueryFilter>(CLSID_QueryFilter);
  ASSERT_TRUE(plain);
  ScanContext context(0);
  ASSERT_EQ(S_OK, processor.Prepare(plain.get(), queryDef.get(), false, Catalog::AccessRead,
                                    context, nullptr));
  EXPECT_EQ(context.restrictingIds, nullptr);
  EXPECT_EQ(context.whereClause, nullptr);
  EXPECT_EQ(context.spatialFilter.relation, ovixSpatialRelUndefined);
  EXPECT_EQ(context.spatialFilter.active, 0);
}

TEST_F(QueryProcessorCatalogTest, AFilterThatDoesNotMakeAStatementIsRefusedWithTheComposedText) {
  QueryProcessor processor(catalog_.get());
  auto filter = test_support::CreateObject<IQueryFilter>(CLSID_QueryFilter);
  ASSERT_TRUE(filter);
  struct Case {
    const wchar_t *where, *tables, *composed;
  };
  const Case cases[] = {
      {L"val >", L"Roads", L"SELECT * FROM Roads WHERE val >"},
      {L"val = 1) OR (1 = 1", L"Roads", L"SELECT * FROM Roads WHERE val = 1) OR (1 = 1"},
      {L"val = 1; DELETE FROM Roads", L"Roads",
       L"SELECT * FROM Roads WHERE val = 1; DELETE FROM Roads"},
      {L"", L"", L"SELECT * FROM "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.composed).ToMultiByte());
    ASSERT_EQ(S_OK, filter->put_WhereClause(BString(c.where)));
    ComPtr<IQueryDef> queryDef = QueryDef(c.tables);
    ScanContext context(0);
    Datafile* datafile = nullptr;
    EXPECT_EQ(GDB_E_SQL_NOT_SUPPORTED, processor.Prepare(filter.get(), queryDef.get(), false,
                                                         Catalog::AccessRead, context, &datafile));
    EXPECT_EQ(datafile, nullptr);
    EXPECT_EQ(context.statement, nullptr);
    EXPECT_NE(LastErrorText().find(c.composed), std::wstring::npos)
        << String(LastErrorText().c_str()).ToMultiByte();
  }
  // A filter over two tables makes a statement, but no single table file to open.
  ComPtr<IQueryDef> two = QueryDef(L"Roads, Rivers");
  ASSERT_EQ(S_OK, filter->put_WhereClause(BString(L"")));
  ScanContext context(0);
  Datafile* datafile = nullptr;
  EXPECT_EQ(E_UNEXPECTED, processor.Prepare(filter.get(), two.get(), false, Catalog::AccessRead,
                                            context, &datafile));
  EXPECT_EQ(datafile, nullptr);
}

TEST_F(QueryProcessorCatalogTest, AnXmlConditionIsRefusedUntilXmlExpressionsCanBeRead) {
  QueryProcessor processor(catalog_.get());
  auto filter = test_support::CreateObject<IQueryFilter>(CLSID_QueryFilter);
  auto defs = test_support::CreateObject<IFilterDefs>(CLSID_FilterDefs);
  auto xml = test_support::CreateObject<IXMLFilterDef>(CLSID_XMLFilterDef);
  ASSERT_TRUE(filter && defs && xml);
  ASSERT_EQ(S_OK, xml->put_FieldName(BString(L"doc")));
  ASSERT_EQ(S_OK, xml->put_Expression(BString(L"/a[b = 1]")));
  ASSERT_EQ(S_OK, defs->Add(QueryAs<IFilterDef>(xml.get()).get()));
  ASSERT_EQ(S_OK, QueryAs<IQueryFilterDefinition2>(filter.get())->putref_FilterDefs(defs.get()));
  ComPtr<IQueryDef> queryDef = QueryDef(L"Roads");
  ScanContext context(0);
  EXPECT_EQ(E_NOTIMPL, processor.Prepare(filter.get(), queryDef.get(), false, Catalog::AccessRead,
                                         context, nullptr));
  // The statement and the partly made condition stay with the context, which frees them.
  EXPECT_NE(context.statement, nullptr);
  EXPECT_NE(context.xpathQuery, nullptr);
  EXPECT_EQ(context.xmlFieldName, nullptr);
}

}  // namespace
}  // namespace folderstore
