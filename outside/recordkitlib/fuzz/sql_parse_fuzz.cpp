// libFuzzer target of the SQL parser: any text either fails with a status or parses into a
// statement whose rendering parses again into the same rendering; every where clause evaluates over
// fixed values without failing, and its terms give their values.
#include <recordkitlib/sql_node_where.h>
#include <recordkitlib/sql_parse.h>
#include <recordkitlib/sql_statement.h>
#include <zyqcore/variant.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace recordkitlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes below 0x80 as they are; higher bytes as characters beyond ASCII.
  std::wstring text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) continue;
    text += static_cast<wchar_t>(data[i] < 0x80 ? data[i] : 0xC0 + data[i]);
  }
  SqlStatement* raw = nullptr;
  SqlParseError error;
  if (SqlParse::ParseSqlStatement(text.c_str(), &raw, &error) != SqlStatusOk) {
    if (raw) std::abort();
    return 0;
  }
  std::unique_ptr<SqlStatement> statement(raw);
  std::wstring rendered = statement->ToString();
  SqlStatement* again = nullptr;
  if (SqlParse::ParseSqlStatement(rendered.c_str(), &again, &error) != SqlStatusOk) std::abort();
  std::unique_ptr<SqlStatement> reparsed(again);
  if (reparsed->ToString() != rendered) std::abort();

  SqlNodeWhere* where = statement->GetWhereClause();
  SqlNodeWhere* twin = reparsed->GetWhereClause();
  if (!where != !twin) std::abort();
  if (where) {
    static const Variant kValues[] = {Variant(5), Variant(L"abc"), Variant(2.5), Variant(),
                                      Variant(L"")};
    std::vector<Variant> row;
    for (int32_t i = 0; i < where->GetSymbolTable()->GetColumnCount(); ++i) {
      row.push_back(kValues[i % 5]);
    }
    if (twin->GetSymbolTable()->GetColumnCount() != static_cast<int32_t>(row.size()) ||
        twin->GetParameterCount() != where->GetParameterCount()) {
      std::abort();
    }
    for (int32_t i = 1; i <= where->GetParameterCount(); ++i) {
      where->SetParameterValue(i, kValues[i % 5]);
      twin->SetParameterValue(i, kValues[i % 5]);
    }
    // The rendered text means what the parsed one does.
    int32_t count = static_cast<int32_t>(row.size());
    where->GetSymbolTable()->SetColumnValues(row.data(), count);
    twin->GetSymbolTable()->SetColumnValues(row.data(), count);
    SqlTruth truth = where->EvaluateTruth();
    if (twin->EvaluateTruth() != truth) std::abort();
    auto terms = where->GetSubClauses();
    SqlSubClause2* term = nullptr;
    while (terms->Next(&term) == S_OK) {
      std::vector<Variant> values;
      if (term->CanExtract()) term->GetValues(&values);
    }
    if (where->Evaluate(row.data(), count) != (truth == SqlTruth::True)) std::abort();
    statement->IsWhereClauseRefused();
  }
  return 0;
}
