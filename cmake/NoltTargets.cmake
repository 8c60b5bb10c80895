# The leak checker's thread-local scan trips over the dynamic TLS of libraries that the GL driver loads at
# run time (the sanitizer of this compiler reads a bogus block and dies, depending only on the memory layout),
# so it runs without scanning thread-local storage, with suppressions for the blocks only TLS points to.
set(NOLT_LSAN_OPTIONS "LSAN_OPTIONS=use_tls=0:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")

# nolt_library(NAME DIR): a static library of every .cpp below DIR (none: no target).
# The main program's entry (app/main.cpp) is left out; it becomes the executable.
function(nolt_library name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  list(FILTER _src EXCLUDE REGEX "/app/main\\.cpp$")
  if(_src)
    add_library(${name} STATIC ${_src})
  endif()
endfunction()

# nolt_test_suite(NAME DIR LIBS...): one GoogleTest executable of every .cpp below tests/DIR with the test
# support library, run by ctest headless (offscreen video, dummy audio) in the build's tests folder.
function(nolt_test_suite name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # The environment goes through the executor: gtest_discover_tests of CMake 3.25 splits a list-valued
  # ENVIRONMENT property into separate properties, so only its first entry would reach the tests.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1;${NOLT_LSAN_OPTIONS}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# nolt_fuzz_targets(LIBS...): every tests/fuzz/NAME.cpp defines LLVMFuzzerTestOneInput. With NOLT_FUZZ it
# becomes a libFuzzer binary fuzz_NAME; always it also becomes fuzz_NAME_replay, which ctest runs over the
# seed corpus tests/fuzz/corpus/NAME/.
function(nolt_fuzz_targets)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  list(FILTER _src EXCLUDE REGEX "/fuzz/ReplayMain\\.cpp$")
  foreach(_file ${_src})
    get_filename_component(_name ${_file} NAME_WE)
    # One case for every target: CamelCase after the reader or routine it feeds, seeds in corpus/NAME.
    if(NOT _name MATCHES "^[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR "fuzz target ${_name}: names of fuzz targets are CamelCase (tests/fuzz/NAME.cpp)")
    endif()
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${_name})
      message(FATAL_ERROR "fuzz target ${_name}: its seeds belong in tests/fuzz/corpus/${_name}/")
    endif()
    add_executable(fuzz_${_name}_replay ${_file} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(fuzz_${_name}_replay PRIVATE ${ARGN})
    target_include_directories(fuzz_${_name}_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
    target_compile_definitions(fuzz_${_name}_replay PRIVATE NOLT_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    add_test(NAME fuzz_replay.${_name}
             COMMAND fuzz_${_name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${_name})
    set_tests_properties(fuzz_replay.${_name} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;${NOLT_LSAN_OPTIONS}")
    if(NOLT_FUZZ)
      add_executable(fuzz_${_name} ${_file})
      target_compile_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(fuzz_${_name} PRIVATE ${ARGN})
      target_include_directories(fuzz_${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
      target_compile_definitions(fuzz_${_name} PRIVATE NOLT_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    endif()
  endforeach()
endfunction()

# The target runs in the game tree the build makes: it is built after the tree and every content tool that
# writes into it.
function(nolt_depends_on_game_tree target)
  foreach(_content game_tree fonts models game_sounds textures gui_pictures)
    if(TARGET ${_content})
      add_dependencies(${target} ${_content})
    endif()
  endforeach()
endfunction()
