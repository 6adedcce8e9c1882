// The framework's query of an outside object for an interface it may lack, under recordkit's name.
#pragma once
#include <framework/optional_query.h>

namespace recordkit {

using framework::QueryOptional;

}  // namespace recordkit
