// Clauses of statements: the select list, the FROM list with its joins, the ORDER BY items and the
// column definitions of CREATE TABLE and ALTER TABLE.
#pragma once
#include <recordkitlib/sql_node.h>

#include <memory>
#include <string>
#include <vector>

namespace recordkitlib {

class SqlNodeColumn;

// Kind 1: the select list, one expression per item; "*" and "T.*" are column nodes named "*".
class OVIX_EXPORT SqlNodeSelectList : public SqlNode {
 public:
  SqlNodeKind GetKind() const override { return SqlNodeKindSelectList; }
  void Append(SqlNode* item) { items_.emplace_back(item); }
  int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
  SqlNode* GetItem(int32_t index) const;
  // Whether an item is a column "*", and that item's qualifier (empty when it has none).
  bool AllFieldsSelected(std::wstring* qualifier = nullptr) const;

  int32_t GetOperandCount() const override { return GetItemCount(); }
  SqlNode* GetOperand(int32_t index) const override { return GetItem(index); }
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  std::vector<std::unique_ptr<SqlNode>> items_;
};

// How a table of the FROM list is joined to those before it.
enum JoinOperator : int32_t {
  JoinOperatorNone = 0,     // the first table
  JoinOperatorComma = 1,    // "," or CROSS JOIN: no condition of its own
  JoinOperatorInner = 2,    // [INNER] JOIN ... ON
  JoinOperatorLeft = 4,     // LEFT [OUTER] JOIN ... ON: the joined table is optional
  JoinOperatorRefused = 6,  // RIGHT or FULL [OUTER] JOIN, which the join planner refuses
};

// Kind 2: the FROM list: table names in order, each with its join operator and ON condition.
class OVIX_EXPORT SqlNodeTables : public SqlNode {
 public:
  SqlNodeTables();
  ~SqlNodeTables() override;
  SqlNodeKind GetKind() const override { return SqlNodeKindTables; }

  void Append(std::wstring name, int32_t join, SqlNode* condition, bool outer);
  // The table names, in order, replacing the vector's contents.
  void GetTables(std::vector<std::wstring>* names) const;
  int32_t GetTableCount() const { return static_cast<int32_t>(tables_.size()); }
  const std::wstring& GetTableName(int32_t index) const;
  int32_t GetJoinOperator(int32_t index) const;
  // The ON condition of a joined table; null for the first and for tables joined without one.
  SqlNode* GetJoinCondition(int32_t index) const;

  int32_t GetOperandCount() const override { return GetTableCount(); }
  SqlNode* GetOperand(int32_t index) const override { return GetJoinCondition(index); }
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  struct Table {
    std::wstring name;
    int32_t join;
    std::unique_ptr<SqlNode> condition;
    bool outer;  // written with OUTER
  };
  std::vector<Table> tables_;
};

// Kind 8: one ORDER BY item: a column, its direction and its collation word (empty when none).
class OVIX_EXPORT SqlNodeOrderBy : public SqlNode {
 public:
  SqlNodeOrderBy(SqlNodeColumn* column, bool ascending, std::wstring collation);
  ~SqlNodeOrderBy() override;
  SqlNodeKind GetKind() const override { return SqlNodeKindOrderBy; }
  SqlNodeColumn* GetColumn() const { return column_.get(); }
  bool IsAscending() const { return ascending_; }
  const std::wstring& GetCollation() const { return collation_; }

  int32_t GetOperandCount() const override { return 1; }
  SqlNode* GetOperand(int32_t) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  std::unique_ptr<SqlNodeColumn> column_;
  bool ascending_;
  bool explicitDirection_ = false;
  std::wstring collation_;
  friend class SqlParser;
};

// Kind 14: a column of CREATE TABLE or ALTER TABLE ... ADD: name, field type (ovixFieldType),
// length (text columns), nullable flag and default value. A column is nullable unless it says
// NOT NULL; a text column without a length has 255 characters.
class OVIX_EXPORT SqlNodeColumnDefinition : public SqlNode {
 public:
  SqlNodeColumnDefinition(std::wstring name, int32_t fieldType, int32_t length,
                          std::wstring typeName);
  ~SqlNodeColumnDefinition() override;
  SqlNodeKind GetKind() const override { return SqlNodeKindColumnDefinition; }

  const std::wstring& GetName() const { return name_; }
  int32_t GetFieldType() const { return fieldType_; }
  int32_t GetLength() const { return length_; }
  bool IsNullable() const { return nullable_; }
  void SetNullable(bool nullable) { nullable_ = nullable; }
  // The default: its kind (1 number, 2 date, 3 text, 0 NULL or none), whether there is one, and
  // its value.
  bool HasDefault() const { return default_ != nullptr; }
  int32_t GetDefaultKind() const;
  SqlNode* GetDefault() const { return default_.get(); }
  void SetDefault(SqlNode* value);
  double GetDefaultNumber() const;
  std::wstring GetDefaultText() const;

  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  std::wstring name_;
  int32_t fieldType_;
  int32_t length_;
  std::wstring typeName_;  // as written, for the text form
  bool nullable_ = true;
  bool nullWritten_ = false;
  std::unique_ptr<SqlNode> default_;
  friend class SqlParser;
};

}  // namespace recordkitlib
