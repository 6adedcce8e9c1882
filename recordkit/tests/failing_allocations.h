// Makes one allocation of the language's heap (operator new, which strings and containers use) fail
// with std::bad_alloc, for the tests of the guards around code that builds texts. The platform's
// own fault injection reaches only the platform heap.
#pragma once

namespace recordkit {

// The allocation after the next `count` ones fails; the ones after it succeed again.
void FailLanguageAllocationAfter(long count);
// Stops the injection; true when the failing allocation was reached since it was set.
bool StopFailingLanguageAllocations();

}  // namespace recordkit
