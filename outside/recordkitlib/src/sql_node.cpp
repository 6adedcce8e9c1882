#include <recordkitlib/sql_node.h>
#include <recordkitlib/sql_node_leaf.h>
#include <recordkitlib/sql_node_operator.h>
#include <recordkitlib/sql_symbol_table.h>

namespace recordkitlib {

SqlValue SqlNode::Evaluate(const SqlSymbolTable&) const { return SqlValue(); }

SqlType SqlNode::Check(const SqlSymbolTable&, SqlCheck& check) const {
  check.Fail(SqlStatusUsage, position_, L"a value or condition is expected here");
  return SqlType::Unknown;
}

void SqlNode::AddColumnsTo(SqlSymbolTable& symbols) {
  SqlWalk(this, [&](SqlNode* node) {
    if (node->GetKind() == SqlNodeKindColumn) symbols.AddColumn(static_cast<SqlNodeColumn*>(node));
  });
}

SqlTruth SqlEvaluateTruth(const SqlNode* node, const SqlSymbolTable& symbols) {
  if (!node) return SqlTruth::True;
  if (node->GetKind() == SqlNodeKindBoolean) {
    return static_cast<const SqlNodeBoolean*>(node)->EvaluateTruth(symbols);
  }
  return node->Evaluate(symbols).GetTruth();
}

void SqlWalk(SqlNode* node, const std::function<void(SqlNode*)>& visit) {
  if (!node) return;
  // An explicit stack: trees as deep as the parser allows never exhaust the call stack.
  std::vector<SqlNode*> stack{node};
  while (!stack.empty()) {
    SqlNode* current = stack.back();
    stack.pop_back();
    visit(current);
    for (int32_t i = current->GetOperandCount() - 1; i >= 0; --i) {
      if (SqlNode* operand = current->GetOperand(i)) stack.push_back(operand);
    }
  }
}

}  // namespace recordkitlib
