// Xerces-C is initialised once per process, on first use, and terminated when the library that
// uses it is unloaded (Xerces counts initialisations, so other users in the process are safe).
#pragma once

namespace xml {

void EnsureXercesInitialized();

}  // namespace xml
