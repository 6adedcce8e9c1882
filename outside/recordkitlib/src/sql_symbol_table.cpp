#include <recordkitlib/sql_symbol_table.h>

#include <recordkitlib/sql_node_leaf.h>
#include <zyqcore/variant.h>

#include <atomic>
#include <cwctype>

namespace recordkitlib {

namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

static_assert(sizeof(Variant) == sizeof(VARIANT));

namespace {
std::atomic<uint64_t> g_generations{0};
}  // namespace

SqlSymbolTable::SqlSymbolTable() : generation_(++g_generations) {}

int32_t SqlSymbolTable::AddColumn(SqlNodeColumn* column) {
  if (!column || column->IsAllColumns()) return -1;
  auto known = slots_.find(column);
  if (known != slots_.end()) return known->second;
  int32_t index = -1;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (SameName(columns_[i].name, column->GetName()) &&
        SameName(columns_[i].qualifier, column->GetQualifier())) {
      index = static_cast<int32_t>(i);
      break;
    }
  }
  if (index < 0) {
    columns_.push_back({column->GetQualifier(), column->GetName(), DataTypeNone});
    index = static_cast<int32_t>(columns_.size() - 1);
  }
  slots_[column] = index;
  column->SetSlot(generation_, index);
  return index;
}

void SqlSymbolTable::Clear() {
  columns_.clear();
  slots_.clear();
  parameters_.clear();
  values_ = nullptr;
  variants_ = nullptr;
  valueCount_ = 0;
  typesSet_ = false;
  deferred_ = false;
  generation_ = ++g_generations;
}

void SqlSymbolTable::GetColumnNames(std::vector<std::wstring>* names) const {
  if (!names) return;
  names->clear();
  for (const Column& column : columns_) names->push_back(column.name);
}

void SqlSymbolTable::GetColumnQualifiers(std::vector<std::wstring>* qualifiers) const {
  if (!qualifiers) return;
  qualifiers->clear();
  for (const Column& column : columns_) qualifiers->push_back(column.qualifier);
}

int32_t SqlSymbolTable::GetColumnIndex(const SqlNodeColumn* column) const {
  if (!column) return -1;
  int32_t slot = column->GetSlot(generation_);
  if (slot >= 0) return slot;
  auto known = slots_.find(column);
  return known == slots_.end() ? -1 : known->second;
}

HRESULT SqlSymbolTable::SetColumnType(int32_t index, int32_t type) {
  if (index < 0 || index >= GetColumnCount()) return E_INVALIDARG;
  columns_[static_cast<size_t>(index)].type = type;
  return S_OK;
}

int32_t SqlSymbolTable::GetColumnType(int32_t index) const {
  return index < 0 || index >= GetColumnCount() ? DataTypeNone
                                                : columns_[static_cast<size_t>(index)].type;
}

void SqlSymbolTable::SetColumnValues(const VARIANT* values, int32_t count) {
  values_ = values;
  variants_ = nullptr;
  valueCount_ = values ? std::max(count, 0) : 0;
}

void SqlSymbolTable::SetColumnValues(const Variant* values, int32_t count) {
  variants_ = values;
  values_ = nullptr;
  valueCount_ = values ? std::max(count, 0) : 0;
}

SqlValue SqlSymbolTable::GetColumnValue(const SqlNodeColumn* column) const {
  int32_t index = GetColumnIndex(column);
  if (index < 0 || index >= valueCount_) return SqlValue();
  if (variants_) return SqlValue::FromVariant(variants_[index], true);
  return SqlValue::FromVariant(values_[index], true);
}

void SqlSymbolTable::UnsetParameters() {
  for (SqlNodeParameter* parameter : parameters_) parameter->Unset();
}

SqlNodeParameter* SqlSymbolTable::GetParameter(int32_t index) const {
  return index >= 0 && index < GetParameterCount() ? parameters_[static_cast<size_t>(index)]
                                                   : nullptr;
}

}  // namespace recordkitlib
