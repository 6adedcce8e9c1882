# Helpers for the project's libraries.

# Code that ends up in a library the runtime loads with dlopen keeps its thread-local variables in
# the static TLS block (initial-exec) rather than in blocks allocated per thread on first use: the
# leak checker of the sanitizer runtime misreads some of those dynamic blocks and crashes at exit.
# The variables are few and small, well inside the room the loader keeps for late-loaded modules.
function(ovix_use_static_tls target)
  target_compile_options(${target} PRIVATE -ftls-model=initial-exec)
endfunction()

# A component library: the framework compiled in, hidden visibility, only the entry points and the
# string table exported. Meets other component libraries only through the COM runtime.
function(ovix_add_component_library target)
  cmake_parse_arguments(ARG "NO_ENTRY_POINTS" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_NO_ENTRY_POINTS)
    target_link_libraries(${target} PRIVATE ovix_framework ${ARG_LIBRARIES})
  else()
    # The entry points are referenced by nobody inside the library: link them whole.
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ovix_framework_entry>"
                                            ovix_framework ${ARG_LIBRARIES})
  endif()
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  ovix_use_static_tls(${target})
endfunction()

# A GoogleTest executable discovered by CTest.
# A test program loads the XML and geometry libraries late, and with them system libraries that use
# thread-locals (the TLS stack behind the network code of the XML and projection libraries, the JPEG
# library). Loaded late, their TLS blocks are allocated on first use, and the sanitizer's leak
# checker misreads some of those blocks and crashes at exit. Linking the libraries that pull them
# in loads them at startup, where their TLS is static.
function(ovix_load_tls_libraries_at_startup target)
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" xerces-c proj "-Wl,--pop-state")
endfunction()

function(ovix_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  ovix_load_tls_libraries_at_startup(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "OVIX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# The braced upper-case text of an identifier constant without a given value (its name-based UUID
# under the project namespace), for texts that must carry it at build time, such as type-library
# descriptions.
function(ovix_id_text const out)
  string(UUID uuid NAMESPACE ${OVIX_ID_NAMESPACE} NAME "${const}" TYPE SHA1)
  string(TOUPPER "${uuid}" uuid)
  set(${out} "{${uuid}}" PARENT_SCOPE)
endfunction()
