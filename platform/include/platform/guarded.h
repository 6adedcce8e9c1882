// The one guard of the project: runs a body so that no exception leaves it.
//
// A body that answers an HRESULT (an interface method's):
//   running out of memory gives E_OUTOFMEMORY, a thrown HRESULT is answered as it is, and anything
//   else gives `otherwise`: a code, or a function that names the code for the exception being
//   handled (it may rethrow it to look at it, and must answer without throwing).
// A body that answers another type (a handle, a pointer, a BOOL, a registry status):
//   any exception gives the value of `OnException`, or its `outOfMemory` value where that is told
//   apart.
// A body that answers nothing: whatever is thrown ends it quietly.
#pragma once
#include <new>
#include <type_traits>
#include <utility>

#include <platform/types.h>

// What a guarded body that answers `Result` gives when something is thrown out of it.
template <class Result>
struct OnException {
  Result answer;                // anything thrown
  Result outOfMemory = answer;  // running out of memory
};
// Spelled out for compilers that do not deduce an aggregate's arguments (clang before 17).
template <class Result>
OnException(Result) -> OnException<Result>;
template <class Result>
OnException(Result, Result) -> OnException<Result>;

template <class Body, class Otherwise>
requires std::is_invocable_r_v<HRESULT, Otherwise&> HRESULT Guarded(Body&& body,
                                                                    Otherwise&& otherwise)
noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (HRESULT thrown) {
    return thrown;
  } catch (...) {
    return otherwise();
  }
}

template <class Body>
requires(!std::is_void_v<std::invoke_result_t<Body&>>) HRESULT
    Guarded(Body&& body, HRESULT otherwise = E_FAIL)
noexcept {
  return Guarded(std::forward<Body>(body), [otherwise]() noexcept { return otherwise; });
}

template <class Body, class Result>
Result Guarded(Body&& body, OnException<Result> on) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    return on.outOfMemory;
  } catch (...) {
    return on.answer;
  }
}

template <class Body>
requires std::is_void_v<std::invoke_result_t<Body&>>
void Guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}
