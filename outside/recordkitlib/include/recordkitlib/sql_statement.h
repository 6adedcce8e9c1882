// Parsed SQL statements: SELECT, INSERT, UPDATE, DELETE, CREATE/DROP TABLE, CREATE/DROP INDEX and
// ALTER TABLE, each with its kind, its parts, its symbol table and its semantic check.
#pragma once
#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_symbol_table.h>

#include <memory>
#include <string>
#include <vector>

namespace recordkitlib {

class SqlNodeColumn;
class SqlNodeColumnDefinition;
class SqlNodeOrderBy;
class SqlNodeSelectList;
class SqlNodeTables;
class SqlNodeWhere;

// Statement kinds.
enum SqlStatementType : int32_t {
  SqlStatementAlterTable = 0,
  SqlStatementCreateIndex = 1,
  SqlStatementCreateTable = 2,
  SqlStatementDelete = 4,
  SqlStatementDropIndex = 5,
  SqlStatementDropTable = 6,
  SqlStatementInsert = 8,
  SqlStatementSelect = 9,
  SqlStatementUpdate = 10,
};

class OVIX_EXPORT SqlStatement {
 public:
  SqlStatement() = default;
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  virtual ~SqlStatement();

  virtual int32_t GetStatementType() const = 0;
  // The table the statement works on (the target of INSERT, UPDATE, DELETE, the table of the
  // definitions; the first table of a SELECT).
  virtual const std::wstring& GetTableName() const { return table_; }
  // The where clause of SELECT, UPDATE and DELETE; null when there is none.
  virtual SqlNodeWhere* GetWhereClause() const { return nullptr; }
  // The statement's columns (the select list's, INSERT's column list, UPDATE's assigned columns)
  // and every parameter it holds, in text order.
  SqlSymbolTable* GetSymbolTable() { return &symbols_; }
  // SqlStatusOk when sound, SqlStatusUntyped while column types are not all set, else the failure.
  virtual int32_t SemanticCheck(SqlCheck* check = nullptr) const;
  // The yes/no check a scan asks once its columns are typed and its subqueries set up: yes when
  // the where clause cannot be evaluated: a subquery depends on the outer row (it cannot have been
  // run ahead of the scan), or the clause fails the semantic check with the column types given.
  bool IsWhereClauseRefused() const;

  // The statement's text.
  virtual void Format(SqlFormatHelper& helper, std::wstring& text) const = 0;
  std::wstring ToString() const;

  void SetTableName(std::wstring name) { table_ = std::move(name); }

 protected:
  std::wstring table_;
  SqlSymbolTable symbols_;
};

class OVIX_EXPORT SqlSelectStatement : public SqlStatement {
 public:
  SqlSelectStatement();
  ~SqlSelectStatement() override;
  int32_t GetStatementType() const override { return SqlStatementSelect; }
  const std::wstring& GetTableName() const override;

  bool IsDistinct() const { return distinct_; }
  SqlNodeSelectList* GetSelectList() const { return selectList_.get(); }
  SqlNodeTables* GetTables() const { return tables_.get(); }
  SqlNodeWhere* GetWhereClause() const override { return where_.get(); }
  bool HasOrderBy() const { return !orderBy_.empty(); }
  int32_t GetOrderByCount() const { return static_cast<int32_t>(orderBy_.size()); }
  SqlNodeOrderBy* GetOrderBy(int32_t index) const;

  int32_t SemanticCheck(SqlCheck* check = nullptr) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  bool distinct_ = false;
  bool all_ = false;
  std::unique_ptr<SqlNodeSelectList> selectList_;
  std::unique_ptr<SqlNodeTables> tables_;
  std::unique_ptr<SqlNodeWhere> where_;
  std::vector<std::unique_ptr<SqlNodeOrderBy>> orderBy_;
};

class OVIX_EXPORT SqlInsertStatement : public SqlStatement {
 public:
  SqlInsertStatement();
  ~SqlInsertStatement() override;
  int32_t GetStatementType() const override { return SqlStatementInsert; }
  // The column list (empty when the statement has none) and the VALUES list.
  int32_t GetColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  SqlNodeColumn* GetColumn(int32_t index) const;
  bool HasValues() const { return !values_.empty(); }
  int32_t GetValueCount() const { return static_cast<int32_t>(values_.size()); }
  SqlNode* GetValue(int32_t index) const;

  int32_t SemanticCheck(SqlCheck* check = nullptr) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::vector<std::unique_ptr<SqlNodeColumn>> columns_;
  std::vector<std::unique_ptr<SqlNode>> values_;
};

class OVIX_EXPORT SqlUpdateStatement : public SqlStatement {
 public:
  SqlUpdateStatement();
  ~SqlUpdateStatement() override;
  int32_t GetStatementType() const override { return SqlStatementUpdate; }
  int32_t GetAssignmentCount() const { return static_cast<int32_t>(columns_.size()); }
  SqlNodeColumn* GetAssignedColumn(int32_t index) const;
  SqlNode* GetAssignedValue(int32_t index) const;
  SqlNodeWhere* GetWhereClause() const override { return where_.get(); }

  int32_t SemanticCheck(SqlCheck* check = nullptr) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::vector<std::unique_ptr<SqlNodeColumn>> columns_;
  std::vector<std::unique_ptr<SqlNode>> values_;
  std::unique_ptr<SqlNodeWhere> where_;
};

class OVIX_EXPORT SqlDeleteStatement : public SqlStatement {
 public:
  SqlDeleteStatement();
  ~SqlDeleteStatement() override;
  int32_t GetStatementType() const override { return SqlStatementDelete; }
  SqlNodeWhere* GetWhereClause() const override { return where_.get(); }
  int32_t SemanticCheck(SqlCheck* check = nullptr) const override;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::unique_ptr<SqlNodeWhere> where_;
};

class OVIX_EXPORT SqlCreateTableStatement : public SqlStatement {
 public:
  SqlCreateTableStatement();
  ~SqlCreateTableStatement() override;
  int32_t GetStatementType() const override { return SqlStatementCreateTable; }
  int32_t GetColumnDefinitionCount() const { return static_cast<int32_t>(definitions_.size()); }
  SqlNodeColumnDefinition* GetColumnDefinition(int32_t index) const;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::vector<std::unique_ptr<SqlNodeColumnDefinition>> definitions_;
};

class OVIX_EXPORT SqlAlterTableStatement : public SqlStatement {
 public:
  SqlAlterTableStatement();
  ~SqlAlterTableStatement() override;
  int32_t GetStatementType() const override { return SqlStatementAlterTable; }
  // Columns to add, in order, then names of columns to drop, in order.
  int32_t GetAddedColumnCount() const { return static_cast<int32_t>(added_.size()); }
  SqlNodeColumnDefinition* GetAddedColumn(int32_t index) const;
  const std::vector<std::wstring>& GetDroppedColumns() const { return dropped_; }
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::vector<std::unique_ptr<SqlNodeColumnDefinition>> added_;
  std::vector<std::wstring> dropped_;
  // The actions as written: true for ADD (taking the next added column), false for DROP.
  std::vector<bool> order_;
};

class OVIX_EXPORT SqlDropTableStatement : public SqlStatement {
 public:
  int32_t GetStatementType() const override { return SqlStatementDropTable; }
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;
};

class OVIX_EXPORT SqlCreateIndexStatement : public SqlStatement {
 public:
  SqlCreateIndexStatement();
  ~SqlCreateIndexStatement() override;
  int32_t GetStatementType() const override { return SqlStatementCreateIndex; }
  const std::wstring& GetIndexName() const { return index_; }
  bool IsUnique() const { return unique_; }
  int32_t GetColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  SqlNodeColumn* GetColumn(int32_t index) const;
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::wstring index_;
  bool unique_ = false;
  std::vector<std::unique_ptr<SqlNodeColumn>> columns_;
};

class OVIX_EXPORT SqlDropIndexStatement : public SqlStatement {
 public:
  int32_t GetStatementType() const override { return SqlStatementDropIndex; }
  const std::wstring& GetIndexName() const { return index_; }
  void Format(SqlFormatHelper& helper, std::wstring& text) const override;

 private:
  friend class SqlParser;
  std::wstring index_;
};

}  // namespace recordkitlib
