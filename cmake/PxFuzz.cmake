# The fuzz build: clang with -DPX_FUZZ=ON (tools/fuzz.sh configures, builds and runs it).
#
# Every library is compiled with -fsanitize=fuzzer-no-link, so libFuzzer sees the coverage of
# the parsers themselves and not only of the entry file; each entry links -fsanitize=fuzzer.
# Unity batches stay off: an entry shares its exercise file with a test binary, and a batch
# would mark that file as a header of the directory.
#
# px_fuzz_entries(ENTRIES files... [SUPPORT files...] DEPS libraries...)
#   One libFuzzer program per entry file, named after it ("dib_fuzz.cpp" -> dib_fuzz), with
#   the support files compiled in. Its seed corpus is the folder "<stem>_corpus" beside the
#   entry ("adpcm_fuzz.cpp" -> adpcm_corpus) or else "corpus"; the build folder's
#   fuzz_entries.txt lists each program and its corpus, a tab between, for tools/fuzz.sh.

option(PX_FUZZ "Build the libFuzzer entries (clang only; see tools/fuzz.sh)" OFF)

if(PX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PX_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  set(PX_UNITY OFF CACHE BOOL "Compile each target's files in batches (unity build)" FORCE)
  set(px_fuzz_manifest ${CMAKE_BINARY_DIR}/fuzz_entries.txt)
  file(WRITE ${px_fuzz_manifest} "")
endif()

function(px_fuzz_entries)
  cmake_parse_arguments(ARG "" "" "ENTRIES;SUPPORT;DEPS" ${ARGN})
  if(NOT PX_FUZZ)
    return()
  endif()
  foreach(entry ${ARG_ENTRIES})
    get_filename_component(name ${entry} NAME_WE)
    get_filename_component(folder ${entry} DIRECTORY)
    string(REGEX REPLACE "_fuzz$" "" stem ${name})
    set(corpus ${folder}/corpus)
    if(IS_DIRECTORY ${folder}/${stem}_corpus)
      set(corpus ${folder}/${stem}_corpus)
    endif()
    add_executable(${name} ${entry} ${ARG_SUPPORT})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    file(APPEND ${px_fuzz_manifest} "${name}\t${corpus}\n")
  endforeach()
endfunction()
