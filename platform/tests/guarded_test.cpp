// The guard: what each of its forms answers for a body that returns and for each kind of exception,
// and that nothing thrown leaves it.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include <platform/guarded.h>

namespace {

enum class Throws { Nothing, OutOfMemory, Code, Other };

const char* Name(Throws kind) {
  switch (kind) {
    case Throws::Nothing: return "nothing";
    case Throws::OutOfMemory: return "bad_alloc";
    case Throws::Code: return "an HRESULT";
    case Throws::Other: return "another exception";
  }
  return "?";
}

// Throws what `kind` names, else answers `value`.
template <class Result>
Result Answer(Throws kind, Result value) {
  switch (kind) {
    case Throws::Nothing: break;
    case Throws::OutOfMemory: throw std::bad_alloc();
    case Throws::Code: throw E_ACCESSDENIED;
    case Throws::Other: throw std::runtime_error("other");
  }
  return value;
}

TEST(GuardedTest, InterfaceBodiesAnswerTheirCodeOrTheCodeOfWhatWasThrown) {
  struct Case {
    Throws kind;
    HRESULT otherwise;
    HRESULT expected;
  };
  const Case cases[] = {
      {Throws::Nothing, E_FAIL, S_FALSE},
      {Throws::OutOfMemory, E_FAIL, E_OUTOFMEMORY},
      {Throws::Code, E_FAIL, E_ACCESSDENIED},
      {Throws::Other, E_FAIL, E_FAIL},
      {Throws::OutOfMemory, E_UNEXPECTED, E_OUTOFMEMORY},
      {Throws::Code, E_UNEXPECTED, E_ACCESSDENIED},
      {Throws::Other, E_UNEXPECTED, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Guarded([&] { return Answer(c.kind, S_FALSE); }, c.otherwise), c.expected)
        << Name(c.kind);
  }
  // Without `otherwise`, anything else answers E_FAIL.
  EXPECT_EQ(Guarded([] { return Answer(Throws::Other, S_OK); }), E_FAIL);
}

TEST(GuardedTest, AFunctionForOtherwiseNamesTheCodeOfTheExceptionBeingHandled) {
  // Told apart by rethrowing, as a library with exceptions of its own does.
  int asked = 0;
  auto translate = [&asked]() noexcept -> HRESULT {
    ++asked;
    try {
      throw;
    } catch (const std::out_of_range&) {
      return E_INVALIDARG;
    } catch (...) {
      return E_UNEXPECTED;
    }
  };
  EXPECT_EQ(Guarded([] { return Answer(Throws::Nothing, S_FALSE); }, translate), S_FALSE);
  EXPECT_EQ(Guarded([]() -> HRESULT { throw std::out_of_range("index"); }, translate),
            E_INVALIDARG);
  EXPECT_EQ(Guarded([] { return Answer(Throws::Other, S_OK); }, translate), E_UNEXPECTED);
  EXPECT_EQ(asked, 2);
  // Running out of memory and thrown codes keep their own answers and never reach it.
  EXPECT_EQ(Guarded([] { return Answer(Throws::OutOfMemory, S_OK); }, translate), E_OUTOFMEMORY);
  EXPECT_EQ(Guarded([] { return Answer(Throws::Code, S_OK); }, translate), E_ACCESSDENIED);
  EXPECT_EQ(asked, 2);
}

TEST(GuardedTest, BodiesOfOtherResultsAnswerTheValueGivenForAnException) {
  int object = 0;
  int* const made = &object;
  struct Case {
    Throws kind;
    int* expected;
  };
  // One value for every exception: a thrown code is no result of this type.
  for (const Case& c : {Case{Throws::Nothing, made}, Case{Throws::OutOfMemory, nullptr},
                        Case{Throws::Code, nullptr}, Case{Throws::Other, nullptr}}) {
    EXPECT_EQ(Guarded([&] { return Answer(c.kind, made); }, OnException<int*>{nullptr}), c.expected)
        << Name(c.kind);
  }
  // Running out of memory told apart, as the registry's statuses are.
  constexpr LONG kSuccess = 0, kNoMemory = 8, kInvalid = 87;
  const OnException<LONG> statuses{kInvalid, kNoMemory};
  for (auto [kind, expected] :
       {std::pair{Throws::Nothing, kSuccess}, std::pair{Throws::OutOfMemory, kNoMemory},
        std::pair{Throws::Code, kInvalid}, std::pair{Throws::Other, kInvalid}}) {
    EXPECT_EQ(Guarded([&] { return Answer(kind, kSuccess); }, statuses), expected) << Name(kind);
  }
  // A BOOL answer, with the value deduced from the argument.
  EXPECT_EQ(Guarded([] { return Answer(Throws::OutOfMemory, TRUE); }, OnException{FALSE}), FALSE);
}

TEST(GuardedTest, BodiesWithoutAResultEndQuietlyWhereTheyThrow) {
  for (Throws kind : {Throws::Nothing, Throws::OutOfMemory, Throws::Code, Throws::Other}) {
    int steps = 0;
    Guarded([&] {
      ++steps;
      Answer(kind, 0);
      ++steps;
    });
    EXPECT_EQ(steps, kind == Throws::Nothing ? 2 : 1) << Name(kind);
  }
}

}  // namespace
