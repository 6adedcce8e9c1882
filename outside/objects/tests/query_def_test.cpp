// The query definition: its three texts through its stream form and its copies, and damaged forms
// refused.
#include <ids/objects/query_def.h>
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/system/clone.h>

#include <string>

#include "objects_fixture.h"

namespace {

using QueryDefTest = ObjectsTest;

std::wstring Text(BSTR text) {
  return text ? std::wstring(text, SysStringLen(text)) : std::wstring(L"<null>");
}

std::wstring Texts(IQueryDef* definition) {
  BString tables, subFields, where;
  definition->get_Tables(&tables);
  definition->get_SubFields(&subFields);
  definition->get_WhereClause(&where);
  return Text(tables.get()) + L"|" + Text(subFields.get()) + L"|" + Text(where.get());
}

TEST_F(QueryDefTest, TextsSurviveTheStreamFormAndCopiesStandAlone) {
  ComPtr<IQueryDef> definition = New<IQueryDef>(CLSID_QueryDef);
  ASSERT_TRUE(definition);
  EXPECT_EQ(Texts(definition.get()), L"<null>|<null>|<null>");
  definition->put_Tables(BString(L"Parcels"));
  definition->put_SubFields(BString(L""));
  definition->put_WhereClause(BString(L"AREA > 10"));

  ComPtr<IQueryDef> loaded;
  ASSERT_EQ(Load(Image(definition.get()), &loaded), S_OK);
  EXPECT_EQ(Texts(loaded.get()), L"Parcels||AREA > 10");

  ComPtr<IClone> copy;
  ASSERT_EQ(QueryAs<IClone>(definition.get())->Clone(copy.put()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(QueryAs<IClone>(definition.get())->IsEqual(copy.get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  QueryAs<IQueryDef>(copy.get())->put_SubFields(BString(L"NAME"));
  EXPECT_EQ(Texts(definition.get()), L"Parcels||AREA > 10");

  const std::vector<BYTE> data = OwnData(definition.get());
  for (size_t cut = 0; cut < data.size(); ++cut) {
    const std::vector<BYTE> shorter(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_TRUE(FAILED(LoadOwn(CLSID_QueryDef, shorter))) << "cut at " << cut;
  }
}

}  // namespace
