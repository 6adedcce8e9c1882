// The symbol table of a where clause, an expression or a statement: the columns it names, one entry
// per distinct qualified name in the order of first appearance, with the data type code a caller
// gives each, the values of one row while it is evaluated, and the parameters of the statement.
#pragma once
#include <platform/api.h>
#include <platform/oleauto.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Variant;

namespace recordkitlib {

class SqlNodeColumn;
class SqlNodeParameter;
class SqlValue;

class OVIX_EXPORT SqlSymbolTable {
 public:
  SqlSymbolTable();
  SqlSymbolTable(const SqlSymbolTable&) = delete;
  SqlSymbolTable& operator=(const SqlSymbolTable&) = delete;

  // Registers a column and answers its position: the position of an entry of the same qualifier
  // and name (without regard to case) when there is one. "*" is not registered (-1).
  int32_t AddColumn(SqlNodeColumn* column);
  void AddParameter(SqlNodeParameter* parameter) { parameters_.push_back(parameter); }
  void Clear();

  int32_t GetColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  void GetColumnNames(std::vector<std::wstring>* names) const;
  void GetColumnQualifiers(std::vector<std::wstring>* qualifiers) const;
  // The position of a registered column node; -1 when it is not registered here.
  int32_t GetColumnIndex(const SqlNodeColumn* column) const;

  // The data type code of a column (DataType; the callers' codes are kept as given).
  HRESULT SetColumnType(int32_t index, int32_t type);
  int32_t GetColumnType(int32_t index) const;

  // The two settings of evaluation against bound values. The first says that the callers have
  // given every column its type, so that the semantic check compares types; the second, while
  // set, keeps the check lenient (types not compared, the check answers SqlStatusUntyped).
  void SetTypesSet(bool set) { typesSet_ = set; }
  void SetTypeCheckDeferred(bool deferred) { deferred_ = deferred; }
  bool AreTypesSet() const { return typesSet_; }
  bool IsTypeCheckDeferred() const { return deferred_; }

  // The values of one row, one per column in column order, borrowed until the next call.
  void SetColumnValues(const VARIANT* values, int32_t count);
  void SetColumnValues(const Variant* values, int32_t count);
  // The value of a column node for the row given; NULL when it is not registered or has none.
  SqlValue GetColumnValue(const SqlNodeColumn* column) const;

  // Unbinds every parameter of the statement.
  void UnsetParameters();
  int32_t GetParameterCount() const { return static_cast<int32_t>(parameters_.size()); }
  SqlNodeParameter* GetParameter(int32_t index) const;

 private:
  struct Column {
    std::wstring qualifier;
    std::wstring name;
    int32_t type = 0;
  };
  std::vector<Column> columns_;
  std::unordered_map<const SqlNodeColumn*, int32_t> slots_;
  std::vector<SqlNodeParameter*> parameters_;
  const VARIANT* values_ = nullptr;
  const Variant* variants_ = nullptr;
  int32_t valueCount_ = 0;
  bool typesSet_ = false;
  bool deferred_ = false;
  // Unique among all symbol tables and renewed by Clear: the stamp of the slots columns remember.
  uint64_t generation_;
};

}  // namespace recordkitlib
