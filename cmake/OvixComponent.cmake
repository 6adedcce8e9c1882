# The recipes of the project's libraries: component libraries, linked libraries and test programs.

# Code that ends up in a library the runtime loads with dlopen keeps its thread-local variables in
# the static TLS block (initial-exec) rather than in blocks allocated per thread on first use: the
# leak checker of the sanitizer runtime misreads some of those dynamic blocks and crashes at exit.
# The variables are few and small, well inside the room the loader keeps for late-loaded modules.
function(ovix_use_static_tls target)
  target_compile_options(${target} PRIVATE -ftls-model=initial-exec)
endfunction()

# A test program loads the XML and geometry libraries late, and with them system libraries that use
# thread-locals (the TLS stack behind the network code of the XML and projection libraries, the JPEG
# library). Loaded late, their TLS blocks are allocated on first use, and the sanitizer's leak
# checker misreads some of those blocks and crashes at exit. Linking the libraries that pull them
# in loads them at startup, where their TLS is static.
function(ovix_load_tls_libraries_at_startup target)
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" xerces-c proj "-Wl,--pop-state")
endfunction()

# ovix_add_test(<target> SOURCES <sources...> [LIBRARIES <linked...>] [LOADS <libraries...>])
# A GoogleTest program discovered by CTest. LOADS names the libraries of the build that the program
# loads at run time (by class identifier or by path): they are built before it.
function(ovix_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LOADS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  ovix_load_tls_libraries_at_startup(${target})
  if(ARG_LOADS)
    add_dependencies(${target} ${ARG_LOADS})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "OVIX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# The header that declares an identifier constant (<ids/<list>/<family>.h>) and its braced text,
# as the identifier generator recorded them.
function(_ovix_find_id const out_header out_text)
  get_property(text GLOBAL PROPERTY OVIX_ID_TEXT_${const})
  if(NOT text)
    message(FATAL_ERROR "${const} is declared in no identifier list")
  endif()
  get_property(header GLOBAL PROPERTY OVIX_ID_HEADER_${const})
  set(${out_header} ${header} PARENT_SCOPE)
  set(${out_text} ${text} PARENT_SCOPE)
endfunction()

# ovix_add_component_library(<target>
#     TYPE_LIBRARY <name> LIBRARY_ID <LIBID constant>
#     SOURCES <class sources, the component table...> [<identifier list>.ids]
#     [STRINGS <file>]                      message texts: lines of `{number, L"text"},`
#     [TYPE_LIBRARY_TEXT MODULE|FILE|NONE]   where the type library's text lives (default MODULE)
#     [LIBRARIES <linked by the classes...>]
#     [TESTS <test sources...>] [TEST_LIBRARIES <linked by the tests...>]
#     [TEST_LOADS <libraries the tests load at run time...>])
#
# A component library: the framework compiled in, hidden visibility, only the entry points, the
# string table and the type library's text exported; it meets other component libraries only
# through the COM runtime. Builds
# - <target>_classes, an object library of the sources (hidden visibility, initial-exec TLS,
#   position-independent), which white-box tests take with the component table in it;
# - <target>, the shared library of those objects, the framework and its generic entry points, and
#   a generated module file holding g_typeLibraryId and g_typeLibraryName, the exported
#   ovixStringTable (the STRINGS file, or empty), and the type library's text: exported as
#   ovixTypeLibrary (MODULE), written to lib<target>.tlb beside the library (FILE), or not at all
#   when the type library is another library's (NONE);
# - with TESTS, the test program <target without "ovix_">_tests, built after the library itself and
#   the TEST_LOADS libraries.
# An identifier list among the sources declares identifiers that only this library and its tests
# use; it is generated into <ids/<list name>.h>.
function(ovix_add_component_library target)
  cmake_parse_arguments(ARG "" "TYPE_LIBRARY;LIBRARY_ID;STRINGS;TYPE_LIBRARY_TEXT"
                        "SOURCES;LIBRARIES;TESTS;TEST_LIBRARIES;TEST_LOADS" ${ARGN})
  if(NOT ARG_TYPE_LIBRARY OR NOT ARG_LIBRARY_ID OR NOT ARG_SOURCES)
    message(FATAL_ERROR "ovix_add_component_library(${target}): TYPE_LIBRARY, LIBRARY_ID and SOURCES are required")
  endif()
  if(NOT ARG_TYPE_LIBRARY_TEXT)
    set(ARG_TYPE_LIBRARY_TEXT MODULE)
  endif()
  if(NOT ARG_TYPE_LIBRARY_TEXT MATCHES "^(MODULE|FILE|NONE)$")
    message(FATAL_ERROR "ovix_add_component_library(${target}): TYPE_LIBRARY_TEXT is MODULE, FILE or NONE")
  endif()

  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    if(source MATCHES "\\.ids$")
      get_filename_component(name ${source} NAME_WE)
      ovix_generate_ids(${name} ${source})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()

  add_library(${target}_classes OBJECT ${sources})
  target_include_directories(${target}_classes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target}_classes PUBLIC ovix_framework ovix_interfaces ${ARG_LIBRARIES})
  set_target_properties(${target}_classes PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  ovix_use_static_tls(${target}_classes)

  _ovix_find_id(${ARG_LIBRARY_ID} id_header id_text)
  set(type_library_text "OVIX-TYPELIB 1\\nname=${ARG_TYPE_LIBRARY}\\nguid=${id_text}\\nversion=1.0\\nlcid=0\\n")
  set(strings "")
  if(ARG_STRINGS)
    get_filename_component(strings_file ${ARG_STRINGS} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${strings_file})
    set(strings "#include \"${strings_file}\"\n")
  endif()
  string(CONCAT module "// Generated by ovix_add_component_library for ${target}; do not edit.\n"
         "#include <${id_header}>\n#include <platform/api.h>\n#include <platform/module.h>\n\n"
         "#include <framework/module.h>\n\n"
         "const GUID* const g_typeLibraryId = &${ARG_LIBRARY_ID};\n"
         "const wchar_t* const g_typeLibraryName = L\"${ARG_TYPE_LIBRARY}\";\n\n"
         "extern \"C\" {\n\n"
         "OVIX_EXPORT extern const OvixStringEntry ovixStringTable[];\n"
         "const OvixStringEntry ovixStringTable[] = {\n${strings}    {0, nullptr},\n};\n")
  if(ARG_TYPE_LIBRARY_TEXT STREQUAL "MODULE")
    string(APPEND module "\nOVIX_EXPORT extern const char ovixTypeLibrary[];\n"
                         "const char ovixTypeLibrary[] = \"${type_library_text}\";\n")
  elseif(ARG_TYPE_LIBRARY_TEXT STREQUAL "FILE")
    string(REPLACE "\\n" "\n" file_text "${type_library_text}")
    file(GENERATE OUTPUT ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/lib${target}.tlb CONTENT "${file_text}")
  endif()
  string(APPEND module "\n}  // extern \"C\"\n")
  set(module_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_module.cpp)
  file(CONFIGURE OUTPUT ${module_file} CONTENT "${module}" @ONLY)

  add_library(${target} SHARED ${module_file})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The entry points are referenced by nobody inside the library: link them whole.
  target_link_libraries(${target} PRIVATE ${target}_classes "$<LINK_LIBRARY:WHOLE_ARCHIVE,ovix_framework_entry>")
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  ovix_use_static_tls(${target})

  if(ARG_TESTS AND OVIX_BUILD_TESTS)
    string(REGEX REPLACE "^ovix_" "" stem ${target})
    ovix_add_test(${stem}_tests SOURCES ${ARG_TESTS}
                  LIBRARIES ${ARG_TEST_LIBRARIES} ovix_test_support
                  LOADS ${target} ${ARG_TEST_LOADS})
  endif()
endfunction()

# ovix_add_linked_library(<target> SOURCES <sources...>
#     [LIBRARIES <public...>] [PRIVATE_LIBRARIES <private...>] [LOADED_LATE]
#     [TESTS <test sources...>] [TEST_LIBRARIES <linked by the tests...>]
#     [TEST_LOADS <libraries the tests load at run time...>])
#
# A linked library: a shared library that others link, exporting its classes and functions through
# OVIX_EXPORT (platform/api.h), built with --no-undefined. Its headers are include/<library>/ under
# its folder (the public include directory); a src/ folder, where it has one, is private.
# LOADED_LATE: a component library links it, so that the runtime may load it late: its
# thread-locals use the initial-exec model (see ovix_use_static_tls). With TESTS, the test program
# <target without "ovix_">_tests links the library and sees its src/ and tests/ folders.
function(ovix_add_linked_library target)
  cmake_parse_arguments(ARG "LOADED_LATE" ""
                        "SOURCES;LIBRARIES;PRIVATE_LIBRARIES;TESTS;TEST_LIBRARIES;TEST_LOADS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBRARIES})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  if(ARG_LOADED_LATE)
    ovix_use_static_tls(${target})
  endif()

  if(ARG_TESTS AND OVIX_BUILD_TESTS)
    string(REGEX REPLACE "^ovix_" "" stem ${target})
    ovix_add_test(${stem}_tests SOURCES ${ARG_TESTS}
                  LIBRARIES ${target} ${ARG_TEST_LIBRARIES} ovix_test_support
                  LOADS ${ARG_TEST_LOADS})
    foreach(dir src tests)
      if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
        target_include_directories(${stem}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      endif()
    endforeach()
  endif()
endfunction()
