# Shared build rules: warnings, one library per folder, isolated tests.

set(QV_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# GCC 12 at -O3 reports "literal" + std::string as an overlapping memcpy (a
# false positive inside libstdc++'s own inlined code).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QV_WARNINGS -Wno-restrict)
endif()

# lld links the same programs as the system's default linker in a fraction of its time; with
# some seventy programs (tests, benchmarks, fuzz targets) linking is a good part of a build.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
if(QV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: the sources of a library or test program compile in batches, one compiler
# run a batch, so that the headers and templates they share are compiled once a batch
# instead of once a file. The files of a batch are one translation unit, so a name that a
# file keeps to itself (anonymous namespace, static function) must not be defined again by
# another file of the same target; a library file that needs to is named in its target's
# UNITY_EXCLUDE list (qv_library) and compiles on its own, a test file keeps its names in a
# namespace named after the file. New files join the
# batches automatically. QV_UNITY_BATCH=0 puts all the files of a target in one batch: a
# build with it checks that every file fits with every other.
option(QV_UNITY "Compile libraries and test programs in batches of files" ON)
set(QV_UNITY_BATCH 8 CACHE STRING "Files per unity batch (0: all the files of a target in one)")
# Test files parse the same toolkit and project headers and instantiate the same templates;
# in batches of 32 the test programs compile in less than half the time of batches of 8.
set(QV_TEST_UNITY_BATCH 32 CACHE STRING "Files per unity batch of a test program (0: one batch)")

# Qt's "slots" and "signals" macros would rename members of ours wherever a file that
# includes the toolkit comes first in a batch; nothing here uses them.
add_compile_definitions(QT_NO_SIGNALS_SLOTS_KEYWORDS)

# qv_unity(<target> <dir> [BATCH <files>] [<file or glob relative to dir>...]) batches the
# target's files, those matching the names compiling on their own.
function(qv_unity target dir)
  cmake_parse_arguments(A "" "BATCH" "" ${ARGN})
  if(NOT DEFINED A_BATCH)
    set(A_BATCH ${QV_UNITY_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${QV_UNITY} UNITY_BUILD_BATCH_SIZE ${A_BATCH})
  if(QV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes an included .cpp for a header and warns of its classes' file-local members.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(pattern ${A_UNPARSED_ARGUMENTS})
    file(GLOB excluded ${dir}/${pattern})
    if(NOT excluded)
      message(WARNING "${target}: no file ${pattern} in ${dir} to keep out of the unity batches")
    endif()
    set_source_files_properties(${excluded} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# qv_unity_file_local(<target> <dir> <names>...): names that many files of the target define
# file-locally under the same spelling (an effect's `kRows` and `kOperations` tables). In the
# batches each file sees them renamed after itself, <name>_unity_<hash of the file>; files
# outside the batches keep them as written. A name that a header of <dir> declares would be
# renamed in some files and not in others, so the configuration refuses any header naming it.
function(qv_unity_file_local target dir)
  file(GLOB_RECURSE headers ${dir}/*.h)
  set(before "#define QV_UNITY_NAME2(name, id) name##_##id\n#define QV_UNITY_NAME(name, id) QV_UNITY_NAME2(name, id)")
  set(after "")
  foreach(name ${ARGN})
    foreach(header ${headers})
      file(STRINGS ${header} uses REGEX "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
      if(uses)
        message(FATAL_ERROR "${target}: ${header} names ${name}, which the unity batches rename file by file")
      endif()
    endforeach()
    string(APPEND before "\n#define ${name} QV_UNITY_NAME(${name}, QV_UNITY_ID)")
    string(APPEND after "#undef ${name}\n")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_UNIQUE_ID QV_UNITY_ID
    UNITY_BUILD_CODE_BEFORE_INCLUDE "${before}" UNITY_BUILD_CODE_AFTER_INCLUDE "${after}")
endfunction()

# qv_compile_units(<out-var> <target> <dir> [<exclusions>...]): how many compiler runs the
# target's C++ files take with qv_unity's batches.
function(qv_compile_units out target dir)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(LENGTH srcs count)
  set(alone 0)
  foreach(pattern ${ARGN})
    file(GLOB excluded ${dir}/${pattern})
    list(LENGTH excluded n)
    math(EXPR alone "${alone} + ${n}")
  endforeach()
  if(NOT QV_UNITY)
    set(units ${count})
  elseif(QV_UNITY_BATCH EQUAL 0)
    math(EXPR units "${alone} + 1")
  else()
    math(EXPR units "${alone} + (${count} - ${alone} + ${QV_UNITY_BATCH} - 1) / ${QV_UNITY_BATCH}")
  endif()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# qv_sources(<out-var> <dir> [RECURSE]) collects the .cpp and .c files of a folder.
function(qv_sources out dir)
  cmake_parse_arguments(A "RECURSE" "" "" ${ARGN})
  if(A_RECURSE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# qv_export_headers(<target> <group> <dir>) makes "<folder>/X.h" of the source
# folder <dir> resolve for <target> and whoever links it, and for no one else:
# ${CMAKE_BINARY_DIR}/include/<group>/<folder> is a link to <dir>. The model's
# three libraries share the group "model", since they include each other.
function(qv_export_headers target group dir)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(root ${CMAKE_BINARY_DIR}/include/${group})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# ccache keeps objects built with a precompiled header only with this sloppiness.
function(qv_cache_with_pch target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# Line tables are all the debug information a crash report or a profile needs; full debug
# information doubled the compile time of the libraries. Every target of the build, the
# benchmarks and fuzz targets too, gets them alone.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)

# The standard headers nearly every file includes are parsed once per library (qv_light_build
# <target> <compile units>). A library that is one unity batch has nothing to share them
# with: building the precompiled header would only add a compiler run.
function(qv_light_build target units)
  if(units LESS 2)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<map$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<unordered_map$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<optional$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<filesystem$<ANGLE-R>>
    $<$<COMPILE_LANGUAGE:CXX>:<mutex$<ANGLE-R>>)
  qv_cache_with_pch(${target})
endfunction()

# qv_library(<name> [OBJECT] [RECURSE] DIR <dir> HEADERS <group> PUBLIC <libs> PRIVATE <libs>
#            UNITY_EXCLUDE <files> UNITY_FILE_LOCAL <names>)
# The library's headers are found only through its links (qv_export_headers), so
# an include against the layers' direction fails to build. UNITY_EXCLUDE names the files
# (relative to <dir>, globs allowed) that compile outside the unity batches (qv_unity),
# UNITY_FILE_LOCAL the names its files may each define for themselves (qv_unity_file_local).
function(qv_library name)
  cmake_parse_arguments(A "OBJECT;RECURSE" "DIR;HEADERS" "PUBLIC;PRIVATE;UNITY_EXCLUDE;UNITY_FILE_LOCAL" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(A_RECURSE)
    qv_sources(srcs ${A_DIR} RECURSE)
  else()
    qv_sources(srcs ${A_DIR})
  endif()
  if(A_OBJECT)
    add_library(${name} OBJECT ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  if(NOT A_HEADERS)
    set(A_HEADERS ${name})
  endif()
  qv_export_headers(${name} ${A_HEADERS} ${A_DIR})
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  qv_unity(${name} ${A_DIR} ${A_UNITY_EXCLUDE})
  if(A_UNITY_FILE_LOCAL)
    qv_unity_file_local(${name} ${A_DIR} ${A_UNITY_FILE_LOCAL})
  endif()
  qv_compile_units(units ${name} ${A_DIR} ${A_UNITY_EXCLUDE})
  qv_light_build(${name} ${units})
  if(A_PUBLIC)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC})
  endif()
  if(A_PRIVATE)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE})
  endif()
endfunction()

set(QV_TEST_ISOLATE ${PROJECT_SOURCE_DIR}/tests/isolate.sh)
# Software GL and a shader cache shared by all tests.
set(QV_TEST_ENVIRONMENT
  LIBGL_ALWAYS_SOFTWARE=1
  MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache
  QT_QPA_PLATFORM=offscreen
  QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  QV_BINARY_DIR=${CMAKE_BINARY_DIR})

# qv_test_env(<test> <label>) gives a test its label and its environment; the wrapper
# gives it a temporary HOME and data folder.
function(qv_test_env test label)
  set_tests_properties(${test} PROPERTIES LABELS ${label} ENVIRONMENT "${QV_TEST_ENVIRONMENT}")
endfunction()

# qv_tests(<label> [DIR <dir>] LIBS <libs>) adds the *Test.cpp files of <dir> to the one
# test program of <label>, <label>_tests; several folders may feed one label. Each case
# is its own ctest entry, "<label>.<Suite>.<Case>", run in a process of its own under the
# isolation wrapper, forked from the program's case server (tests/CaseServer.h): files keep
# process-wide state (singletons, the toolkit's application) that a whole program run in one
# process would share between them.
include(GoogleTest)
# Every test file includes gtest; most include these standard headers too. They are
# compiled once, by this target, with the test programs' flags; a test program whose
# flags GCC finds different (-Winvalid-pch says so) would parse them itself again.
if(QV_BUILD_TESTS)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/TestPch.cpp CONTENT "")
  add_library(qv_test_pch OBJECT ${CMAKE_BINARY_DIR}/generated/TestPch.cpp)
  target_compile_options(qv_test_pch PRIVATE ${QV_WARNINGS} -fPIC)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(qv_test_pch PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  endif()
  find_package(GTest REQUIRED)
  target_link_libraries(qv_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(qv_test_pch PRIVATE
    <gtest/gtest.h> <string> <vector> <functional> <memory> <filesystem> <fstream>
    <stdexcept> <thread>)
  qv_cache_with_pch(qv_test_pch)
endif()

function(qv_tests label)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*Test.cpp)
  set(exe ${label}_tests)
  if(NOT TARGET ${exe})
    add_executable(${exe})
    target_compile_options(${exe} PRIVATE ${QV_WARNINGS})
    # Line tables (see above) are enough for a failing test's backtrace.
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
      # The code under test keeps the build's optimisation; the test bodies, large
      # macro expansions that run once, are not worth optimising, and that was
      # most of their compile time.
      target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
      # The libraries' debug information is kept, compressed.
      target_link_options(${exe} PRIVATE -Wl,--compress-debug-sections=zlib)
    endif()
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE qv_test_main)
    # One precompiled header for every test program (qv_test_pch). GCC takes it only where
    # the position-independence setting is the one it was built with; the toolkit makes
    # its users' code -fPIC, so every test program is.
    target_compile_options(${exe} PRIVATE -fPIC)
    target_precompile_headers(${exe} REUSE_FROM qv_test_pch)
    qv_cache_with_pch(${exe})
    # Discovery and every case go through the wrapper, with the tests' environment, and
    # through the program's case server, which saves each case the program's start.
    set_target_properties(${exe} PROPERTIES
      CROSSCOMPILING_EMULATOR "env;${QV_TEST_ENVIRONMENT};sh;${QV_TEST_ISOLATE};${CMAKE_BINARY_DIR}/bin/qv-case-run")
    add_dependencies(${exe} qv-case-run)
    gtest_discover_tests(${exe}
      TEST_PREFIX ${label}.
      PROPERTIES LABELS ${label}
      NO_PRETTY_TYPES NO_PRETTY_VALUES
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120)
  endif()
  target_sources(${exe} PRIVATE ${tests})
  target_link_libraries(${exe} PRIVATE ${A_LIBS})
  qv_unity(${exe} ${A_DIR} BATCH ${QV_TEST_UNITY_BATCH})
endfunction()

# qv_script_test(<name> <label> <command...>) runs a command under the same isolation.
function(qv_script_test name label)
  add_test(NAME ${name} COMMAND sh ${QV_TEST_ISOLATE} ${ARGN})
  qv_test_env(${name} ${label})
endfunction()

# Adds every sub-folder that has a CMakeLists.txt, so new folders need no edit here.
function(qv_add_subfolders)
  cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child IN_LIST A_EXCLUDE)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
