#include "names/sql_check.h"

#include <interfaces/geodatabase/result_codes.h>
#include <platform/guarded.h>
#include <platform/text.h>
#include <recordkitlib/recordkit_util.h>

#include <vector>

#include "names/sql_lex.h"

namespace recordkit {

HRESULT SQLCheck::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISQLCheck || riid == IID_ISQLCheck2)
    return AnswerInterface(static_cast<ISQLCheck2*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT SQLCheck::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_SQLCheck;
  return S_OK;
}

bool SQLCheck::Accepts(const wchar_t* fragment, int32_t length, bool compoundTest) {
  std::vector<wchar_t> token(SqlLex::kMaxToken + 1);
  const wchar_t* position = fragment;
  int32_t left = length;
  bool afterSetOperator = false;
  for (;;) {
    SqlLex::TokenClass tokenClass = SqlLex::kEnd;
    if (!SqlLex::GetToken(position, left, token.data(), &tokenClass, &position, &left))
      return false;
    // The end of the text; a NUL before it would hide the rest of the fragment from the screen.
    if (tokenClass == SqlLex::kEnd) return left == 0;
    if (tokenClass == SqlLex::kSeparator || tokenClass == SqlLex::kCommentOrEscape) return false;
    if (afterSetOperator) return false;
    if (compoundTest && tokenClass == SqlLex::kKeyword) {
      for (const wchar_t* setOperator : {L"UNION", L"INTERSECT", L"EXCEPT", L"MINUS"}) {
        if (_wcsicmp(token.data(), setOperator) == 0) afterSetOperator = true;
      }
    }
  }
}

HRESULT SQLCheck::Check(BSTR fragment, bool compoundTest) {
  return Guarded([&] {
    if (Accepts(fragment ? fragment : L"", static_cast<int32_t>(SysStringLen(fragment)),
                compoundTest))
      return S_OK;
    return recordkitlib::RecordkitUtil::ChainError(GDB_E_SQL_REJECTED, IID_ISQLCheck);
  });
}

HRESULT SQLCheck::CheckSelectList(BSTR fragment) { return Check(fragment, true); }
HRESULT SQLCheck::CheckWhereClause(BSTR fragment) { return Check(fragment, true); }
HRESULT SQLCheck::CheckSelectStatement(BSTR fragment) { return Check(fragment, false); }

}  // namespace recordkit
