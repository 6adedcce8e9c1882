// The predicate codes of where-clause terms, one bit each, as the SQL parser reports them and the
// attribute index searches take them.
#pragma once
#include <cstdint>

enum ovixSQLPredicates : int32_t {
  ovixSQLPredicateEQ = 1,
  ovixSQLPredicateNotEQ = 2,
  ovixSQLPredicateLT = 4,
  ovixSQLPredicateGT = 8,
  ovixSQLPredicateLE = 16,
  ovixSQLPredicateGE = 32,
  ovixSQLPredicateBetween = 64,
  ovixSQLPredicateNotBetween = 128,
  ovixSQLPredicateIN = 256,
  ovixSQLPredicateNotIN = 512,
  ovixSQLPredicateLIKE = 1024,
};
