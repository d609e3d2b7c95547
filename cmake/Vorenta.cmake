# Build helpers shared by every folder.
#
#   vorenta_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [AUTOMOC]
#                   [TEST_DEPS <targets>...] [QT_TESTS] [WINDOW_TESTS]
#                   [SCRIPT_TESTS <gtest filter>])
#
# makes the static library vorenta_<name> from every .cpp of the calling folder and its
# subfolders except tests/ and resources/; the include root is the repository root, so code
# includes "platform/rtl/SysUtils.h". Files under resources/ are compiled in and found by
# name at run time (see platform/rtl/Resources.h). tests/*.cpp become one test program,
# vorenta_<name>_tests, registered with CTest. The tests SCRIPT_TESTS selects ("*" for all)
# run scripts: they carry the label "script", and scripts/test.sh runs them once more with
# the script engine's fast paths off (VORENTA_SCRIPT_FAST_PATHS=0). QT_TESTS runs the tests on
# Qt's offscreen platform; WINDOW_TESTS (for libraries of windows, implies QT_TESTS) also starts
# the platform before the first test, as the program does (tests/PlatformStarted.cpp).

set(VORENTA_WARNINGS -Wall -Wextra)
# In a batch every source but the first is an included file, where GCC warns of each class
# deriving from one in an unnamed namespace (each test fixture): meant for headers, not here.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VORENTA_WARNINGS -Wno-subobject-linkage)
endif()

# The standard headers most sources include, parsed once per library instead of once per
# source. Only the compile check (scripts/clang-check.sh) turns it on: there the parsing is
# nearly all of the time, while the test build must keep proving each file's own includes.
option(VORENTA_PRECOMPILED_STD "Precompile the common standard headers per library" OFF)
set(VORENTA_PRECOMPILED_STD_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <limits> <map> <memory> <optional> <set> <sstream> <string>
    <string_view> <unordered_map> <utility> <vector>)

# The locale (LC_ALL) every test program runs under. The suite passes under C.UTF-8 and under
# the users' ru_RU.UTF-8 (decimal comma, Russian month names); scripts/test.sh runs it in both.
set(VORENTA_TEST_LOCALE "C.UTF-8" CACHE STRING "Locale the tests run under (LC_ALL)")

# Every test runs with folders of its own, made fresh under test-tmp/ of the build folder and
# removed when it passes (vorenta_test_folder, tests/TestFolder.cpp): its TMPDIR,
# XDG_RUNTIME_DIR and XDG homes, so no two tests, of one run or of two runs side by side, meet
# in a file. The test programs' tests, and the listing of them, run through it as their
# programs' launcher; every other test is registered with
#   vorenta_add_test(NAME <name> COMMAND <command> [<arg>...] [WORKING_DIRECTORY <dir>])
# (add_test's form; the command is a path or a generator expression, not a target's name).
# vorenta_check_test_folders(), called once at the end of the top folder, fails the configure
# for a test registered another way.
set(VORENTA_TEST_FOLDERS ${CMAKE_BINARY_DIR}/test-tmp)
set(VORENTA_TEST_LAUNCHER ${CMAKE_BINARY_DIR}/vorenta_test_folder)
set(vorenta_test_launcher ${VORENTA_TEST_LAUNCHER} ${VORENTA_TEST_FOLDERS})
function(vorenta_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WORKING_DIRECTORY" "COMMAND")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "vorenta_add_test(NAME <name> COMMAND <command>...): ${ARGV}")
  endif()
  set(where "")
  if(arg_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${vorenta_test_launcher} ${arg_COMMAND} ${where})
  set_property(GLOBAL APPEND PROPERTY VORENTA_TESTS_IN_OWN_FOLDERS ${arg_NAME})
endfunction()
function(vorenta_check_test_folders)
  get_property(own GLOBAL PROPERTY VORENTA_TESTS_IN_OWN_FOLDERS)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
    foreach(test IN LISTS tests)
      if(NOT test IN_LIST own)
        message(FATAL_ERROR "The test ${test} (${folder}) is not registered with vorenta_add_test: "
                            "it would share the machine's temporary folder with every other run")
      endif()
    endforeach()
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${below})
  endwhile()
endfunction()

# A test's own time limit, vorenta_test_limit(<test> <seconds>): what the test needs at a room
# of 4 (scripts/time-room.sh), counted as the load goes while it runs by the wrapper it runs in
# (within_limit there, reading VORENTA_TEST_LIMIT; scripts/xvfb-test.sh runs the X tests in it,
# vorenta_limited_command gives any other command it). CTest's own limit is fixed when a test
# starts, so it is only the hard one above: the most the load-following limit can take (the
# room counts at most 16, four times a room of 4) and a minute. The test programs' tests hold
# each test to its limit themselves (tests/TestLimit.cpp), the default one scripts/test.sh sets.
function(vorenta_test_limit name seconds)
  math(EXPR hard "${seconds} * 4 + 60")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${hard})
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "VORENTA_TEST_LIMIT=${seconds}")
endfunction()
# The command line that runs a command held to its test's limit.
set(vorenta_limited_command bash ${CMAKE_SOURCE_DIR}/scripts/time-room.sh --within-limit)

# Registers the tests of a test program with CTest, as the program lists them (those the gtest
# filter selects, all for ""), with the properties given. They are listed as the program is
# built, never as the tests run: a pass that lists them again can only fail or find none, and a
# listing that fails fails the build, loudly. The limit of a listing (a program lists its tests
# in well under a second at idle) only ends a program that hangs, so it is far beyond any load.
# The locale is no part of the listing: each configure writes it into a file of its own that
# CTest reads after the list, so the reconfigure between scripts/test.sh's passes changes it
# without listing again. A program that lists no test at all is a failing test of its own.
set(VORENTA_TEST_LISTING_LIMIT 600)
function(vorenta_listed_tests target index filter)
  set(list_name ${target}_listed_${index})
  gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD TEST_FILTER "${filter}"
                       DISCOVERY_TIMEOUT ${VORENTA_TEST_LISTING_LIMIT} TEST_LIST ${list_name}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES ${ARGN})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list_name}_locale.cmake)
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT [[
if(DEFINED @list_name@)
  if(@list_name@)
    set_tests_properties(${@list_name@} PROPERTIES ENVIRONMENT "LC_ALL=@VORENTA_TEST_LOCALE@")
  else()
    add_test(@list_name@_lists_no_test "@CMAKE_COMMAND@" -E false)
  endif()
endif()
]])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

function(vorenta_library name)
  cmake_parse_arguments(ARG "AUTOMOC;QT_TESTS;WINDOW_TESTS" "SCRIPT_TESTS" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set(target vorenta_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A folder's tests, resources and programs are not part of its library. The paths are
  # relative to the folder, so a checkout that itself sits under such a name still builds.
  list(FILTER sources EXCLUDE REGEX "(^|/)(tests|resources|programs)/")
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder whose first sources are still being written: a header-only library for now.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${VORENTA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(VORENTA_PRECOMPILED_STD)
    target_precompile_headers(${target} PRIVATE ${VORENTA_PRECOMPILED_STD_HEADERS})
  endif()
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  vorenta_resources(${target})

  if(VORENTA_TESTS)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      set_target_properties(${target}_tests PROPERTIES CROSSCOMPILING_EMULATOR "${vorenta_test_launcher}")
      add_dependencies(${target}_tests vorenta_test_folder)
      target_compile_options(${target}_tests PRIVATE ${VORENTA_WARNINGS})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS}
                            vorenta_crash_report GTest::gtest GTest::gtest_main GTest::gmock)
      # Exported symbols give the crash report's call stack function names.
      set_target_properties(${target}_tests PROPERTIES ENABLE_EXPORTS ON)
      if(ARG_WINDOW_TESTS)
        target_link_libraries(${target}_tests PRIVATE vorenta_platform_started)
        set(ARG_QT_TESTS TRUE)
      endif()
      # One value per property: the discovery script splits lists at every separator.
      set(test_properties "")
      if(ARG_QT_TESTS)
        list(APPEND test_properties ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
      endif()
      if(NOT ARG_SCRIPT_TESTS)
        vorenta_listed_tests(${target}_tests 1 "" ${test_properties})
      else()
        vorenta_listed_tests(${target}_tests 1 "${ARG_SCRIPT_TESTS}" ${test_properties} LABELS script)
        if(NOT ARG_SCRIPT_TESTS STREQUAL "*")
          vorenta_listed_tests(${target}_tests 2 "-${ARG_SCRIPT_TESTS}" ${test_properties})
        endif()
      endif()
    endif()
  endif()
endfunction()

# Files under <folder>/resources/ go into a small library that is linked whole, so that the
# table registering them survives static linking. Each file is embedded with .incbin and
# found by its path relative to resources/, e.g. "grammars/pascal.xml".
function(vorenta_resources target)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
  if(NOT files)
    return()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(body "// Generated from ${CMAKE_CURRENT_SOURCE_DIR}/resources: do not edit.\n")
  string(APPEND body "#include \"platform/rtl/Resources.h\"\n#include <cstddef>\n\n")
  set(entries "")
  set(index 0)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR}/resources ${file})
    set(sym "vorenta_res_${target}_${index}")
    # The file's digest stands in the assembler text: a compiler cache keys on the source
    # text, which .incbin alone leaves the same when only the embedded file changed.
    file(SHA1 ${file} digest)
    string(APPEND body
      "extern \"C\" const unsigned char ${sym}[];\n"
      "extern \"C\" const unsigned char ${sym}_end[];\n"
      "asm(\"# sha1 ${digest}\\n.section .rodata\\n.global ${sym}\\n.global ${sym}_end\\n.balign 16\\n"
      "${sym}:\\n.incbin \\\"${file}\\\"\\n${sym}_end:\\n.byte 0\\n.previous\\n\");\n")
    string(APPEND entries "  {\"${rel}\", ${sym}, ${sym}_end},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "\nnamespace {\nconst TResourceEntry kEntries[] = {\n${entries}};\n"
    "const TResourceTableRegistrar kRegistrar(kEntries, sizeof kEntries / sizeof kEntries[0]);\n}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  add_library(${target}_res STATIC ${out})
  target_include_directories(${target}_res PRIVATE ${CMAKE_SOURCE_DIR})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${files}")
  target_link_libraries(${target} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_res>")
endfunction()
