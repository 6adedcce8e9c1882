#include <recordkitlib/sql_node_clause.h>

#include <recordkitlib/sql_format_helper.h>
#include <recordkitlib/sql_node_leaf.h>

#include <interfaces/geodatabase/fields.h>

namespace recordkitlib {

SqlNode* SqlNodeSelectList::GetItem(int32_t index) const {
  return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

bool SqlNodeSelectList::AllFieldsSelected(std::wstring* qualifier) const {
  for (const auto& item : items_) {
    if (item->GetKind() != SqlNodeKindColumn) continue;
    const auto* column = static_cast<const SqlNodeColumn*>(item.get());
    if (!column->IsAllColumns()) continue;
    if (qualifier) *qualifier = column->GetQualifier();
    return true;
  }
  return false;
}

void SqlNodeSelectList::Format(SqlFormatHelper& helper, std::wstring& text) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) text += L", ";
    helper.AppendOperand(items_[i].get(), SqlPrecedencePredicate, true, text);
  }
}

SqlNodeTables::SqlNodeTables() = default;
SqlNodeTables::~SqlNodeTables() = default;

void SqlNodeTables::Append(std::wstring name, int32_t join, SqlNode* condition, bool outer) {
  tables_.push_back({std::move(name), join, std::unique_ptr<SqlNode>(condition), outer});
}

void SqlNodeTables::GetTables(std::vector<std::wstring>* names) const {
  if (!names) return;
  names->clear();
  for (const Table& table : tables_) names->push_back(table.name);
}

const std::wstring& SqlNodeTables::GetTableName(int32_t index) const {
  static const std::wstring empty;
  return index >= 0 && index < GetTableCount() ? tables_[static_cast<size_t>(index)].name : empty;
}

int32_t SqlNodeTables::GetJoinOperator(int32_t index) const {
  return index >= 0 && index < GetTableCount() ? tables_[static_cast<size_t>(index)].join
                                               : JoinOperatorNone;
}

SqlNode* SqlNodeTables::GetJoinCondition(int32_t index) const {
  return index >= 0 && index < GetTableCount() ? tables_[static_cast<size_t>(index)].condition.get()
                                               : nullptr;
}

namespace {

const wchar_t* FieldTypeName(int32_t type) {
  switch (type) {
    case ovixFieldTypeSmallInteger: return L"SMALLINT";
    case ovixFieldTypeInteger: return L"INTEGER";
    case ovixFieldTypeSingle: return L"REAL";
    case ovixFieldTypeDouble: return L"DOUBLE";
    case ovixFieldTypeString: return L"VARCHAR";
    case ovixFieldTypeDate: return L"DATE";
    case ovixFieldTypeOID: return L"OBJECTID";
    case ovixFieldTypeBlob: return L"BLOB";
    case ovixFieldTypeGUID: return L"GUID";
    case ovixFieldTypeGlobalID: return L"GLOBALID";
    case ovixFieldTypeXML: return L"XML";
    default: return L"INTEGER";
  }
}

}  // namespace

void SqlNodeTables::Format(SqlFormatHelper& helper, std::wstring& text) const {
  for (size_t i = 0; i < tables_.size(); ++i) {
    const Table& table = tables_[i];
    if (i) {
      if (table.join == JoinOperatorComma && !table.condition) {
        text += L", ";
      } else if (table.join == JoinOperatorLeft) {
        text += table.outer ? L" LEFT OUTER JOIN " : L" LEFT JOIN ";
      } else if (table.join == JoinOperatorRefused) {
        text += L" FULL JOIN ";
      } else {
        text += L" INNER JOIN ";
      }
    }
    SqlFormatHelper::AppendQualifiedName(table.name, text);
    if (table.condition) {
      text += L" ON ";
      helper.Append(table.condition.get(), text);
    }
  }
}

SqlNodeOrderBy::SqlNodeOrderBy(SqlNodeColumn* column, bool ascending, std::wstring collation)
    : column_(column), ascending_(ascending), collation_(std::move(collation)) {}
SqlNodeOrderBy::~SqlNodeOrderBy() = default;

SqlNode* SqlNodeOrderBy::GetOperand(int32_t) const { return column_.get(); }

void SqlNodeOrderBy::Format(SqlFormatHelper& helper, std::wstring& text) const {
  helper.Append(column_.get(), text);
  if (!ascending_) {
    text += L" DESC";
  } else if (explicitDirection_) {
    text += L" ASC";
  }
  if (!collation_.empty()) {
    text += L" ";
    SqlFormatHelper::AppendName(collation_, text);
  }
}

SqlNodeColumnDefinition::SqlNodeColumnDefinition(std::wstring name, int32_t fieldType,
                                                 int32_t length, std::wstring typeName)
    : name_(std::move(name)),
      fieldType_(fieldType),
      length_(length),
      typeName_(std::move(typeName)) {}
SqlNodeColumnDefinition::~SqlNodeColumnDefinition() = default;

void SqlNodeColumnDefinition::SetDefault(SqlNode* value) { default_.reset(value); }

int32_t SqlNodeColumnDefinition::GetDefaultKind() const {
  if (!default_) return DataTypeNone;
  switch (default_->GetKind()) {
    case SqlNodeKindNumber: return DataTypeNumber;
    case SqlNodeKindDate: return DataTypeDate;
    case SqlNodeKindString: return DataTypeText;
    default: return DataTypeNone;
  }
}

double SqlNodeColumnDefinition::GetDefaultNumber() const {
  int32_t kind = GetDefaultKind();
  return kind == DataTypeNumber || kind == DataTypeDate
             ? static_cast<SqlNodeLiteral*>(default_.get())->GetNumber()
             : 0;
}

std::wstring SqlNodeColumnDefinition::GetDefaultText() const {
  return GetDefaultKind() == DataTypeText ? static_cast<SqlNodeLiteral*>(default_.get())->GetText()
                                          : std::wstring();
}

void SqlNodeColumnDefinition::Format(SqlFormatHelper& helper, std::wstring& text) const {
  SqlFormatHelper::AppendName(name_, text);
  text += L' ';
  text += typeName_.empty() ? FieldTypeName(fieldType_) : typeName_.c_str();
  if (fieldType_ == ovixFieldTypeString) text += L"(" + std::to_wstring(length_) + L")";
  if (default_) {
    text += L" DEFAULT ";
    helper.Append(default_.get(), text);
  }
  if (!nullable_) {
    text += L" NOT NULL";
  } else if (nullWritten_) {
    text += L" NULL";
  }
}

}  // namespace recordkitlib
