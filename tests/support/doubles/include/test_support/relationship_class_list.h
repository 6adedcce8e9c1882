// The relationship classes a class double hands out from get_RelationshipClasses: a fixed list,
// each handed out with a reference in list order, S_FALSE past the last until Reset.
#pragma once
#include <interfaces/geodatabase/relationships.h>
#include <test_support/list_enumerator.h>

namespace test_support {

using RelationshipClassList = ListEnumerator<IEnumRelationshipClass, IRelationshipClass>;

}  // namespace test_support
