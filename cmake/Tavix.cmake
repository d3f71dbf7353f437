# Helpers that give every folder the same shape: one library, one test binary.

# Precompiled headers. Most files include the same standard headers, and every test file GoogleTest: each kind of
# code parses them once, from a header one target precompiles and the others reuse. GCC takes a precompiled header
# only under the flags it was made with (position independence included), so the libraries and the test programs
# each have their own: tavix_precompiled (an object library, made on the first tavix_library) and
# tavix_test_precompiled (a program of no tests, see the top CMakeLists.txt). Headers of our own stay out: a folder
# must not see a header of a folder above it.
# Off by default: with the sources compiled in batches (below) a batch parses its headers once anyway, and loading
# the precompiled header in every batch cost more than it saved (a cold build of the engine's libraries and the menus'
# tests: 716 against 421 CPU-seconds under GCC, 1198 against 748 under clang's address sanitizer). A precompiled
# header also names the tree's own path, so the compiler cache could not give one clone's objects to another.
option(TAVIX_PRECOMPILED_HEADERS "Precompile the standard and GoogleTest headers" OFF)
set(TAVIX_PRECOMPILED_STD <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <limits> <map> <memory> <mutex> <string> <string_view> <utility> <vector>)
set(TAVIX_TEST_PRECOMPILED <gtest/gtest.h> ${TAVIX_PRECOMPILED_STD} <filesystem> <fstream> <set> <sstream> <thread>)

# tavix_precompile(TARGET OWNER)
# TARGET reuses OWNER's precompiled header (nothing with TAVIX_PRECOMPILED_HEADERS off).
function(tavix_precompile target owner)
  if(TAVIX_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# tavix_test_code(TARGET)
# Test code is built for a quick build, not for speed: at -O2 its optimiser takes most of the build's time, while
# the engine code the tests run comes optimised from its libraries. Its debug information is line tables only, as
# everything's in the default build (the top CMakeLists.txt).
function(tavix_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
endfunction()

# tavix_library(NAME [DEPS ...] [SYSTEM_DEPS ...])
# Builds every .cpp of the calling folder (not its tests/) into one static library.
function(tavix_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND _sources ${ARG_SOURCES})
  if(NOT _sources)
    # A folder laid out before its first class: an empty library, so its users link it from the start.
    set(_empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(CONFIGURE OUTPUT ${_empty} CONTENT "// ${name} has no sources yet.\n")
    set(_sources ${_empty})
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(TAVIX_PRECOMPILED_HEADERS AND NOT TARGET tavix_precompiled)
    # Made in the build tree: it is no source of ours, and compiles nothing but the header.
    set(_source ${PROJECT_BINARY_DIR}/precompiled/Precompiled.cpp)
    # Written only when it differs, so configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT ${_source} CONTENT "// Compiles only the precompiled header of the libraries.\n")
    add_library(tavix_precompiled OBJECT ${_source})
    target_precompile_headers(tavix_precompiled PRIVATE ${TAVIX_PRECOMPILED_STD})
  endif()
  tavix_precompile(${name} tavix_precompiled)
endfunction()

# tavix_tests(NAME [LABELS ...] [DEPS ...] [SOURCES ...])
# Builds tests/*.cpp of the calling folder (or the given sources) into one GoogleTest binary
# and registers each of its suites with CTest under the given labels (default: unit).
function(tavix_tests name)
  if(NOT TAVIX_BUILD_TESTS)
    return()
  endif()
  # NO_ENGINE_MEMORY: the kits' tests (which link nothing of the engine) and the memory manager's own tests, which
  # start it themselves; every other test binary starts the engine's label allocators before its first test.
  # ISOLATED_SUITES: suites whose tests each need a process of their own (they start what a process starts once).
  cmake_parse_arguments(ARG "NO_ENGINE_MEMORY" "TIMEOUT" "LABELS;DEPS;SOURCES;ISOLATED_SUITES" ${ARGN})
  if(ARG_SOURCES)
    set(_sources ${ARG_SOURCES})
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT _sources)
    # No tests yet in the folder: no program.
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${_sources})
  tavix_test_code(${name})
  tavix_precompile(${name} tavix_test_precompiled)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock tavix_test_main Threads::Threads)
  if(NOT ARG_NO_ENGINE_MEMORY)
    target_link_libraries(${name} PRIVATE tavix_test_engine_memory)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # CTest runs each GoogleTest suite of the program as one test, "<Suite>.*" (cmake/TestSuites.cmake, after every
  # link); one test alone is the program's own --gtest_filter.
  set(_ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "," _labels "${ARG_LABELS}")
  string(REPLACE ";" "," _isolated "${ARG_ISOLATED_SUITES}")
  # Under the thread sanitizer a GL program runs a process per test: in a process that makes many contexts of the
  # software GL driver (whose own calls the sanitizer leaves out) it counts more locks held by one thread than it
  # can track, and stops.
  set(_each OFF)
  if(TAVIX_SANITIZE MATCHES "thread" AND "gl" IN_LIST ARG_LABELS)
    set(_each ON)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D CTEST_FILE=${_ctest_file} -D TEST_LABELS=${_labels} -D TEST_TIMEOUT=${ARG_TIMEOUT} -D TEST_EACH=${_each}
            "-DTEST_EACH_SUITES=${_isolated}" -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
    VERBATIM)
  # A change to the listing script relinks the programs, so their CTest files are written again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake)
  set(_include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${_include_file} "if(EXISTS [==[${_ctest_file}]==])\n  include([==[${_ctest_file}]==])\n"
       "else()\n  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include_file})
endfunction()

# tavix_test_library(NAME SOURCES ... [DEPS ...])
# Test helpers that several folders' test programs share and that cost too much to compile in every test file (class
# stand-ins instantiated per class ID), built once into a static library, like test code. Nothing with tests off.
function(tavix_test_library name)
  if(NOT TAVIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tavix_test_code(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest Threads::Threads)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# tavix_fuzzers(DEPS ...)
# Every <folder>/fuzz/*.cpp defines LLVMFuzzerTestOneInput. With TAVIX_FUZZ (the "fuzz" preset, clang) each becomes
# a libFuzzer program; otherwise each is linked with a replay driver and run by CTest over its seed folder
# <folder>/fuzz/corpus/<name>/ (label unit), so every target keeps building and its seeds keep passing.
# In a clang tree with the address sanitizer and tests (the asan preset) each target is also linked as a libFuzzer
# program, fuzz_<name>_libfuzzer, against that tree's libraries: CI checks there that every target still builds as
# a campaign's program without compiling the engine a third time. The target's file is compiled once, with
# libFuzzer's coverage, for both programs; the libraries carry none, so campaigns keep to the fuzz preset.
function(tavix_fuzzers)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  # Without libFuzzer and without the replay driver (tests off, as in the bench preset) a target has no main.
  if(NOT TAVIX_FUZZ AND NOT TAVIX_BUILD_TESTS)
    return()
  endif()
  set(_link_check OFF)
  if(NOT TAVIX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND TAVIX_SANITIZE MATCHES "address")
    set(_link_check ON)
  endif()
  # `--target fuzzers` builds every target and only what they link, without the rest of the tree.
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  file(GLOB _fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(source IN LISTS _fuzz_sources)
    get_filename_component(_name ${source} NAME_WE)
    set(_target fuzz_${_name})
    if(_link_check)
      set(_objects ${_target}_objects)
      add_library(${_objects} OBJECT ${source})
      target_compile_options(${_objects} PRIVATE -fsanitize=fuzzer-no-link)
      target_include_directories(${_objects} PRIVATE ${PROJECT_SOURCE_DIR})
      # The libraries' include folders and definitions; the programs link them.
      foreach(_dep IN LISTS ARG_DEPS)
        if(TARGET ${_dep})
          target_link_libraries(${_objects} PRIVATE ${_dep})
        endif()
      endforeach()
      add_executable(${_target} $<TARGET_OBJECTS:${_objects}>)
      add_executable(${_target}_libfuzzer $<TARGET_OBJECTS:${_objects}>)
      target_link_libraries(${_target}_libfuzzer PRIVATE ${ARG_DEPS})
      target_link_options(${_target}_libfuzzer PRIVATE -fsanitize=fuzzer)
      add_dependencies(fuzzers ${_target}_libfuzzer)
    else()
      add_executable(${_target} ${source})
      target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    add_dependencies(fuzzers ${_target})
    target_link_libraries(${_target} PRIVATE ${ARG_DEPS})
    if(TAVIX_FUZZ)
      target_compile_options(${_target} PRIVATE -fsanitize=fuzzer)
      target_link_options(${_target} PRIVATE -fsanitize=fuzzer)
    elseif(TAVIX_BUILD_TESTS)
      target_link_libraries(${_target} PRIVATE tavix_fuzz_replay)
      set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${_name})
      add_test(NAME fuzz_replay.${_name} COMMAND ${_target} ${_corpus})
      set_tests_properties(fuzz_replay.${_name} PROPERTIES LABELS unit TIMEOUT 120)
    endif()
  endforeach()
endfunction()

# tavix_fuzzer_sources(NAME SOURCE...)
# More files of the fuzz target NAME (fuzz/NAME.cpp of the calling folder, after its tavix_fuzzers), compiled for
# every program of the target.
function(tavix_fuzzer_sources name)
  if(TARGET fuzz_${name}_objects)
    target_sources(fuzz_${name}_objects PRIVATE ${ARGN})
  elseif(TARGET fuzz_${name})
    target_sources(fuzz_${name} PRIVATE ${ARGN})
  endif()
endfunction()

# tavix_data_file(OUTPUT DESCRIPTION [DEPENDS FILE...])
# Builds the asset file OUTPUT from the JSON description with tavix-data at build time; a target that needs the
# file depends on OUTPUT. DEPENDS names files the build reads besides the description (the Data folder's metadata
# file, the mainData whose script manager names the assemblies).
function(tavix_data_file output description)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  get_filename_component(_folder "${output}" DIRECTORY)
  file(RELATIVE_PATH _shown "${PROJECT_BINARY_DIR}" "${output}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_folder}"
    COMMAND tavix-data build "${description}" "${output}"
    DEPENDS tavix-data "${description}" ${ARG_DEPENDS}
    COMMENT "Building ${_shown}"
    VERBATIM)
endfunction()

# tavix_check_script_includes(WHAT ALLOWED_FOLDER...)
# Script code reaches the engine only through internal calls: every quoted include of the calling folder's .h and
# .cpp files must name one of the allowed folders (for example kits/ravlex and scripting/script), or configuring
# stops naming the file. WHAT says whose code it is in the message.
function(tavix_check_script_includes what)
  list(JOIN ARGN "|" _allowed)
  file(GLOB _files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_include IN LISTS _includes)
      if(NOT _include MATCHES "\"(${_allowed})/")
        list(JOIN ARGN ", " _shown)
        message(FATAL_ERROR "${_file}: ${what} include only ${_shown}: ${_include}")
      endif()
    endforeach()
  endforeach()
endfunction()

# tavix_write_link_deps(FILE)
# Writes one line per target of the project: name, source folder, link libraries and sources, tab-separated, for the
# layering check (scripts/check_layers.py --link-deps FILE). The sources place the targets the top folder defines
# (the shared test helpers) and tell test programs apart. Called once, after every folder has been added.
# tavix_project_targets(OUT)
# Every library and program the tree defines, folder by folder from the top (custom targets left out).
function(tavix_project_targets out)
  set(_directories ${PROJECT_SOURCE_DIR})
  set(_found "")
  while(_directories)
    list(POP_FRONT _directories _directory)
    get_property(_subdirectories DIRECTORY ${_directory} PROPERTY SUBDIRECTORIES)
    list(APPEND _directories ${_subdirectories})
    get_property(_targets DIRECTORY ${_directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      get_target_property(_type ${_target} TYPE)
      if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
        list(APPEND _found ${_target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

function(tavix_write_link_deps file)
  set(_lines "")
  tavix_project_targets(_targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(_links ${_target} LINK_LIBRARIES)
    endif()
    if(NOT _links)
      set(_links "")
    endif()
    get_target_property(_source_dir ${_target} SOURCE_DIR)
    set(_files "")
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_sources ${_target} SOURCES)
      # A program built from an object library's objects (the fuzz targets of the asan tree) has that library's
      # sources, which lie in the same folder.
      set(_expanded "")
      foreach(_source IN LISTS _sources)
        if(_source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
          get_target_property(_object_sources ${CMAKE_MATCH_1} SOURCES)
          list(APPEND _expanded ${_object_sources})
        else()
          list(APPEND _expanded ${_source})
        endif()
      endforeach()
      foreach(_source IN LISTS _expanded)
        if(_source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir} NORMALIZE)
        list(APPEND _files ${_source})
      endforeach()
    endif()
    string(APPEND _lines "${_target}\t${_source_dir}\t${_links}\t${_files}\n")
  endforeach()
  file(WRITE ${file} "${_lines}")
endfunction()

# Batched builds. Each target compiles its files in batches of TAVIX_BATCH_SIZE, one translation unit a batch (a
# generated file that includes them), so the headers a batch shares are parsed and their templates instantiated
# once: a cold build takes about a third less processor time. A file with a `using namespace` at file scope (it
# changes what every later file of the batch means) batches only with files whose such lines name the same
# namespaces. A file stays out of the batches when its file-local names would meet a neighbour's: it is listed in
# cmake/BatchExclusions.txt (names of its own that another file of its target also defines). Generated files and files with options of their own stay out too. Edit-and-build cycles recompile a
# whole batch for one changed file; -DTAVIX_BATCH_BUILD=OFF builds every file alone.
option(TAVIX_BATCH_BUILD "Compile each target's files in batches" ON)
# Sixteen files a batch: a cold default build about 4% less processor time than eight (1650 -> 1579 CPU-seconds),
# for a few more files kept out by the exclusion list.
set(TAVIX_BATCH_SIZE 16 CACHE STRING "Files per batch")

# tavix_batch_sources()
# Called once every folder is added: puts every target's files into batches. A batched file stays in its target as
# a header only, so the target still lists it; the batch files are added to the target.
function(tavix_batch_sources)
  if(NOT TAVIX_BATCH_BUILD)
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/BatchExclusions.txt _listed REGEX "^[^#]")
  list(TRANSFORM _listed PREPEND ${PROJECT_SOURCE_DIR}/)
  set(_batched "")
  tavix_project_targets(_targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(_source_dir ${_target} SOURCE_DIR)
    get_target_property(_binary_dir ${_target} BINARY_DIR)
    get_target_property(_sources ${_target} SOURCES)
    set(_members "")
    set(_seen "")
    foreach(_source IN LISTS _sources)
      if(NOT _source MATCHES "\\.cpp$" OR _source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir} NORMALIZE OUTPUT_VARIABLE _path)
      # A target may list a file twice (a folder's glob and a named source): it is compiled once.
      if(_path IN_LIST _listed OR _path IN_LIST _seen OR NOT EXISTS ${_path})
        continue()
      endif()
      list(APPEND _seen ${_path})
      set(_own "")
      set(_properties GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
      # A file another target of the folder put into a batch is a header only by then: it joins this one's too.
      if(NOT _path IN_LIST _batched)
        list(APPEND _properties HEADER_FILE_ONLY)
      endif()
      foreach(_property IN LISTS _properties)
        get_source_file_property(_value ${_path} TARGET_DIRECTORY ${_target} ${_property})
        if(_value)
          set(_own ON)
        endif()
      endforeach()
      if(_own)
        continue()
      endif()
      # Files batch with those whose file-scope `using namespace` lines name the same namespaces: each then sees
      # what it sees alone, only earlier (after the includes of the files before it).
      file(STRINGS ${_path} _using REGEX "^using namespace [A-Za-z0-9_:]+;")
      if(_using)
        list(REMOVE_DUPLICATES _using)
        list(SORT _using)
        string(MD5 _key "${_using}")
      else()
        set(_key plain)
      endif()
      if(NOT DEFINED _group_${_key})
        list(APPEND _keys ${_key})
      endif()
      list(APPEND _group_${_key} ${_path})
    endforeach()
    # The files without such lines first, so their batches keep their numbers as files of the other kind come.
    if(_keys)
      list(REMOVE_ITEM _keys plain)
      if(DEFINED _group_plain)
        list(PREPEND _keys plain)
      endif()
    endif()
    set(_index 0)
    foreach(_key IN LISTS _keys)
      set(_members ${_group_${_key}})
      unset(_group_${_key})
      while(_members)
        list(LENGTH _members _left)
        if(_left GREATER TAVIX_BATCH_SIZE)
          list(SUBLIST _members 0 ${TAVIX_BATCH_SIZE} _batch)
          list(SUBLIST _members ${TAVIX_BATCH_SIZE} -1 _members)
        else()
          set(_batch ${_members})
          set(_members "")
        endif()
        # A lone file gains nothing from a batch.
        list(LENGTH _batch _count)
        if(_count EQUAL 1 AND NOT _key STREQUAL "plain")
          continue()
        endif()
        set(_text "// Generated: batch ${_index} of ${_target}.\n")
        set(_file ${_binary_dir}/batches/${_target}/batch_${_index}.cpp)
        get_filename_component(_file_dir ${_file} DIRECTORY)
        foreach(_path IN LISTS _batch)
          # Spelled from the batch file's own folder, so the batch's text is the same wherever the tree lies: the
          # compiler cache then finds a clone's batches compiled by any other clone of the same sources.
          file(RELATIVE_PATH _spelled ${_file_dir} ${_path})
          string(APPEND _text "#include \"${_spelled}\"\n")
          set_source_files_properties(${_path} TARGET_DIRECTORY ${_target} PROPERTIES HEADER_FILE_ONLY ON)
          list(APPEND _batched ${_path})
        endforeach()
        # Written only when it differs, so configuring again rebuilds nothing.
        file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}")
        target_sources(${_target} PRIVATE ${_file})
        math(EXPR _index "${_index} + 1")
      endwhile()
    endforeach()
    set(_keys "")
  endforeach()
endfunction()

# tavix_start_long_tests_first()
# Without the timings of an earlier run (a fresh clone) CTest starts tests in the order they were added, and the
# player runs and the mutation campaign, the longest, came last and ran on alone. Called at the end of a folder's
# CMakeLists.txt, this gives its slow and e2e tests a cost, so they start first and the short suites fill in
# around them. Timings of an earlier run, where there are some, take over.
function(tavix_start_long_tests_first)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property(${_test} LABELS _labels)
    if("slow" IN_LIST _labels)
      set_tests_properties(${_test} PROPERTIES COST 1000)
    elseif("e2e" IN_LIST _labels)
      set_tests_properties(${_test} PROPERTIES COST 10)
    endif()
  endforeach()
endfunction()
