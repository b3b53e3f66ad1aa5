# Shared build rules: warnings, one library per folder, isolated tests.

set(QV_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# GCC 12 at -O3 reports "literal" + std::string as an overlapping memcpy (a
# false positive inside libstdc++'s own inlined code).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QV_WARNINGS -Wno-restrict)
endif()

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

# qv_library(<name> [OBJECT] [RECURSE] DIR <dir> HEADERS <group> PUBLIC <libs> PRIVATE <libs>)
# The library's headers are found only through its links (qv_export_headers), so
# an include against the layers' direction fails to build.
function(qv_library name)
  cmake_parse_arguments(A "OBJECT;RECURSE" "DIR;HEADERS" "PUBLIC;PRIVATE" ${ARGN})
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
  if(A_PUBLIC)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC})
  endif()
  if(A_PRIVATE)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE})
  endif()
endfunction()

set(QV_TEST_ISOLATE ${PROJECT_SOURCE_DIR}/tests/isolate.sh)

# qv_test_env(<test>) gives a test its isolation: a temporary HOME and data folder
# (made by the wrapper), software GL and a shader cache shared by all tests.
function(qv_test_env test label)
  set_tests_properties(${test} PROPERTIES
    LABELS ${label}
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache;QT_QPA_PLATFORM=offscreen;QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# qv_tests(<label> DIR <dir> LIBS <libs>) builds one test program per *Test.cpp in <dir>.
function(qv_tests label)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*Test.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${A_DIR})
  string(REPLACE "/" "_" prefix ${rel})
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${prefix}_${base})
    add_executable(${exe} ${src})
    target_compile_options(${exe} PRIVATE ${QV_WARNINGS})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${A_LIBS} qv_test_main)
    add_test(NAME ${exe} COMMAND sh ${QV_TEST_ISOLATE} $<TARGET_FILE:${exe}>)
    qv_test_env(${exe} ${label})
  endforeach()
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
