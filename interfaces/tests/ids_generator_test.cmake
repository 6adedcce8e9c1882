# The identifier generator on a small list of two families: a header per family and the umbrella
# including them; a constant added to one family rewrites that family's header and leaves the other
# family's header and the umbrella untouched (so that their includers are not recompiled); a family
# that leaves the list takes its header along; a list without families has no family folder; the
# table names every constant; a constant outside any family of a list with families, a family
# started twice and a constant listed twice are refused.
# Run with -DOVIX_CMAKE_DIR=<cmake folder> -DWORK_DIR=<scratch folder> -P.
cmake_minimum_required(VERSION 3.25)
include(${OVIX_CMAKE_DIR}/OvixIds.cmake)
set(OVIX_GENERATED_INCLUDE_DIR ${WORK_DIR}/include)
if(DEFINED REFUSED_LIST)
  # The script run on a list that the generator must refuse (below).
  ovix_generate_ids(refused ${REFUSED_LIST})
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(ids ${OVIX_GENERATED_INCLUDE_DIR}/ids)

function(fail what)
  message(FATAL_ERROR "identifier generator: ${what}")
endfunction()

function(stamp path out)
  file(TIMESTAMP ${path} ts "%Y-%m-%dT%H:%M:%S.%f")
  set(${out} "${ts}" PARENT_SCOPE)
endfunction()

# Generates the sample list from `text`, as a fresh configuration would.
function(generate text)
  set_property(GLOBAL PROPERTY OVIX_ID_CONSTANTS "")
  set_property(GLOBAL PROPERTY OVIX_ID_LISTS "")
  file(WRITE ${WORK_DIR}/sample.ids "${text}")
  ovix_generate_ids(sample ${WORK_DIR}/sample.ids)
endfunction()

set(given "CLSID_Second {00000000-0000-0000-0000-0000000000ab}\n")
generate("# sample\n[first]\nIID_IFirst\n\n[second]  # classes\n${given}")
file(READ ${ids}/sample.h umbrella)
if(NOT umbrella MATCHES "\n#include <ids/sample/first.h>\n#include <ids/sample/second.h>\n$")
  fail("the umbrella does not include the families in order:\n${umbrella}")
endif()
file(READ ${ids}/sample/first.h first)
string(UUID uuid NAMESPACE ${OVIX_ID_NAMESPACE} NAME IID_IFirst TYPE SHA1 UPPER)
string(SUBSTRING "${uuid}" 0 8 data1)
if(NOT first MATCHES "inline constexpr GUID IID_IFirst = {0x${data1}u, " OR first MATCHES "CLSID_Second")
  fail("family [first] holds otherwise than IID_IFirst with its name-based value:\n${first}")
endif()
file(READ ${ids}/sample/second.h second)
if(NOT second MATCHES "CLSID_Second = {0x00000000u, 0x0000u, 0x0000u, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAB}};")
  fail("family [second] does not hold CLSID_Second with its given value:\n${second}")
endif()

stamp(${ids}/sample.h umbrella_before)
stamp(${ids}/sample/first.h first_before)
stamp(${ids}/sample/second.h second_before)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
generate("[first]\nIID_IFirst\n[second]\n${given}IID_IAdded\n")
stamp(${ids}/sample.h umbrella_after)
stamp(${ids}/sample/first.h first_after)
stamp(${ids}/sample/second.h second_after)
if(NOT umbrella_before STREQUAL umbrella_after)
  fail("the umbrella was rewritten although its text did not change")
endif()
if(NOT first_before STREQUAL first_after)
  fail("family [first] was rewritten although its text did not change")
endif()
file(READ ${ids}/sample/second.h second)
if(second_before STREQUAL second_after OR NOT second MATCHES "IID_IAdded")
  fail("family [second] was not rewritten with its new constant")
endif()

generate("[second]\n${given}")
file(READ ${ids}/sample.h umbrella)
if(EXISTS ${ids}/sample/first.h OR umbrella MATCHES "first")
  fail("family [first] left the list but its header stayed")
endif()

generate("IID_IFirst\n${given}")
file(READ ${ids}/sample.h plain)
if(EXISTS ${ids}/sample OR NOT plain MATCHES "GUID IID_IFirst = .*GUID CLSID_Second = ")
  fail("a list without families is not one header of its constants:\n${plain}")
endif()

ovix_generate_id_table()
file(READ ${ids}/id_table.h table)
if(NOT table MATCHES "#include <ids/sample.h>\n" OR NOT table MATCHES "{\"IID_IFirst\", &IID_IFirst},\n"
   OR NOT table MATCHES "{\"CLSID_Second\", &CLSID_Second},\n")
  fail("the table does not name every constant:\n${table}")
endif()

foreach(bad "IID_IOrphan\n[family]\nIID_IFamily\n" "[twice]\nIID_IOne\n[twice]\nIID_ITwo\n"
            "[family]\nIID_IOne\nIID_IOne\n")
  file(WRITE ${WORK_DIR}/bad.ids "${bad}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOVIX_CMAKE_DIR=${OVIX_CMAKE_DIR} -DWORK_DIR=${WORK_DIR}/refused
                          -DREFUSED_LIST=${WORK_DIR}/bad.ids -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
  if(refused EQUAL 0)
    fail("the list was taken:\n${bad}")
  endif()
endforeach()
