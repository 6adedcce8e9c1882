# The libFuzzer targets (OVIX_BUILD_FUZZERS, the clang configuration of the "fuzz" preset).
#
# Every library's code carries the fuzzer's coverage counters, so that a target can steer into the
# readers that it calls.
#
# At the end of the configuration
# - every executable linked with -fsanitize=fuzzer, however it was added, is written to
#   <build>/fuzzers.txt (name, program, seed corpus) for scripts/fuzz.sh; its seed corpus is the
#   folder corpus/<source name> beside its source file;
# - with the sanitizers on, shared libraries lose --no-undefined: clang links the sanitizer runtime
#   into programs only (its shared form would have to come first of all libraries, which the
#   fuzzer's own C++ runtime prevents), and the libraries find its symbols in the program.
if(NOT OVIX_BUILD_FUZZERS)
  function(ovix_add_fuzzers)
  endfunction()
  return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "OVIX_BUILD_FUZZERS needs clang (cmake --preset fuzz)")
endif()

add_compile_options(-fsanitize=fuzzer-no-link -Wno-nested-anon-types)

# ovix_add_fuzzers(LIBRARIES <linked...> [INCLUDES <directories...>] [LOADS <libraries...>])
# One libFuzzer program per fuzz/*_fuzz.cpp of the calling folder, named <folder>_<file name>
# (pagestore/fuzz/dbase_fuzz.cpp gives pagestore_dbase_fuzz), linking LIBRARIES. LOADS names the
# component libraries that the program registers and loads at run time (fuzz_support/, under
# tests/fuzz_support): they are built first.
function(ovix_add_fuzzers)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;INCLUDES;LOADS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    set(target ${folder}_${stem})
    add_executable(${target} ${source})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
                               ${PROJECT_SOURCE_DIR}/tests/fuzz_support ${ARG_INCLUDES})
    target_compile_definitions(${target} PRIVATE OVIX_BUILD_DIR="${CMAKE_BINARY_DIR}")
    if(ARG_LOADS)
      add_dependencies(${target} ${ARG_LOADS})
    endif()
  endforeach()
endfunction()

function(_ovix_collect_fuzzers dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(options ${target} LINK_OPTIONS)
    if(NOT options)
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE" AND "-fsanitize=fuzzer" IN_LIST options)
      list(APPEND found ${target})
    elseif(type STREQUAL "SHARED_LIBRARY" AND OVIX_SANITIZE)
      list(REMOVE_ITEM options -Wl,--no-undefined)
      set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _ovix_collect_fuzzers(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_ovix_write_fuzzer_list)
  _ovix_collect_fuzzers(${CMAKE_SOURCE_DIR} fuzzers)
  set(lines "")
  foreach(target IN LISTS fuzzers)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(GET sources 0 source)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    get_filename_component(source_folder ${source} DIRECTORY)
    get_filename_component(stem ${source} NAME_WE)
    string(APPEND lines "${target}\t$<TARGET_FILE:${target}>\t${source_folder}/corpus/${stem}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ovix_write_fuzzer_list)
