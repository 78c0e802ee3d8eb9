# How the tree is built quickly, also on a small CI machine with an empty cache.
#
# - ccache, with its base directory at the source root and the working directory left out of
#   the hash, so a second checkout (CI's fresh clone, another worktree) reuses the objects of
#   the first. The settings ride on the launcher so every way of building the tree uses them.
# - Unity builds: the libraries and test binaries named in PX_UNITY_TARGETS compile their
#   files in batches of PX_UNITY_BATCH, which saves parsing the same headers once per file.
#   Two files of one target then share a translation unit, so their file-local helpers must
#   not share a name; a file that cannot join a batch is left out with
#     set_source_files_properties(FILE PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#   before its px_library or px_tests line,
#   and -DPX_UNITY=OFF builds every file on its own.
# - lld links when it is there (Debian's `lld`), far faster than ld.bfd on the large test
#   binaries.
# - The sanitizer build keeps line tables only (-g1): stack traces still name function, file
#   and line, and objects and links shrink to a fraction.
# - The sanitizer build links its programs and test binaries at a fixed address (-no-pie) and
#   with compressed line tables: every pointer in the sanitizers' per-global records would
#   otherwise carry a load-time relocation, and the forty-odd test binaries together need a
#   third less disk (about 4.6 GB down to 3.1 GB) and link faster.

find_program(PX_CCACHE ccache)
if(PX_CCACHE)
  set(px_ccache_launcher env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${PX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${px_ccache_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${px_ccache_launcher})
endif()

option(PX_UNITY "Compile each target's files in batches (unity build)" ON)
set(PX_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
# The targets built in batches. A target joins once its files build together; a new file
# that clashes with another file of its target is renamed apart or left out (see above).
# Targets other developers are growing quickly join when they settle.
set(PX_UNITY_TARGETS
  px_core core_tests px_lzexpand px_shell shell_tests px_ole ole_tests
  px_common common_tests px_frontend px_testing px_programs kernel_tests
  wavedeck wavedeck_testsupport wavedeck_tests wavedeck_app_tests wavedeck_commands_tests
  wavedeck_documents_tests wavedeck_panel_tests wavedeck_store_tests wavedeck_transport_tests
  px_user user_tests px_gdi px_hw px_kernel px_mmsystem px_outside px_dos
  discdeck discdeck_tests filescan px_install_engine px_install_arj
  frontend_tests wavecard faderlib_tests mmsystem_tests discdeck_database_tests)
# Files of those targets that stay out of the batches: each has a file-local helper whose name
# another file of its target also uses (paths from the source root).
set(PX_UNITY_SKIP
  platform/user/controls/listbox.cpp platform/outside/progman.cpp platform/dos/int21files.cpp platform/hw/wavfile.cpp
  platform/mmsystem/mmiochunks.cpp platform/mmsystem/mmiostore.cpp platform/mmsystem/waveout.cpp
  install/arj/decode_static.cpp install/engine/install_engine.cpp install/engine/program_groups.cpp
  platform/frontend/tests/sdl_audio_test.cpp)

# px_unity(TARGET)
#   Replaces the target's C++ files by batch files that include them. The batch files name
#   their sources relative to themselves (CMake's own unity build writes absolute paths), so
#   the same batch compiles to the same cache entry in every checkout.
function(px_unity target)
  if(NOT PX_UNITY OR NOT target IN_LIST PX_UNITY_TARGETS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir ${binary_dir}/${target}_unity)
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
    file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${path})
    if(from_root IN_LIST PX_UNITY_SKIP)
      set(skip ON)
    endif()
    if(NOT path MATCHES "\\.cpp$" OR skip)
      continue()
    endif()
    file(RELATIVE_PATH relative ${batch_dir} ${path})
    string(APPEND batch "#include \"${relative}\"\n")
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR count "${count} + 1")
    if(count EQUAL PX_UNITY_BATCH)
      file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${batch}")
      target_sources(${target} PRIVATE ${batch_dir}/batch_${index}.cpp)
      set(batch "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${batch}")
    target_sources(${target} PRIVATE ${batch_dir}/batch_${index}.cpp)
  endif()
endfunction()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PX_HAVE_LLD)
if(PX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(PX_SANITIZE)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_DEBUG "${CMAKE_C_FLAGS_DEBUG}")
  add_link_options(-no-pie)
  check_linker_flag(CXX -Wl,--compress-debug-sections=zlib PX_HAVE_COMPRESSED_DEBUG)
  if(PX_HAVE_COMPRESSED_DEBUG)
    add_link_options(-Wl,--compress-debug-sections=zlib)
  endif()
endif()
