// Runs the body of an interface method so that no exception leaves it: running out of memory gives
// E_OUTOFMEMORY, a thrown HRESULT is answered as it is, anything else gives `otherwise`.
#pragma once
#include <new>
#include <utility>

#include <platform/types.h>

template <class Body>
HRESULT Guarded(Body&& body, HRESULT otherwise = E_FAIL) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (HRESULT thrown) {
    return thrown;
  } catch (...) {
    return otherwise;
  }
}
