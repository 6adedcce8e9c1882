#include "xerces_runtime.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace xml {

namespace {

struct XercesRuntime {
  XercesRuntime() { xercesc::XMLPlatformUtils::Initialize(); }
  ~XercesRuntime() { xercesc::XMLPlatformUtils::Terminate(); }
};

}  // namespace

void EnsureXercesInitialized() {
  static XercesRuntime runtime;  // thread-safe on first use
}

}  // namespace xml
