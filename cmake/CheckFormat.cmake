# Every tracked C and C++ file below ROOT is formatted as .clang-format says (clang-format --dry-run -Werror).
#
# cmake -DROOT=<folder> [-DEXCLUDE=<path/>...] [-DCLANG_FORMAT=<program>] -P CheckFormat.cmake
#   fails, naming each file that clang-format would change. The files are those git tracks below ROOT, less
#   those whose path (relative to ROOT) starts with an EXCLUDE entry.
# -DEXPECT_UNFORMATTED="a.cpp;b.h" in addition: succeeds only when exactly these files are reported (the
#   check's own test on a fixture folder).

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckFormat: ROOT is not set")
endif()
if(NOT CLANG_FORMAT)
  find_program(CLANG_FORMAT NAMES clang-format clang-format-19 clang-format-16 clang-format-14)
endif()
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "CheckFormat: clang-format is not installed (./setup.sh installs it)")
endif()
find_program(GIT git)
if(NOT GIT)
  message(FATAL_ERROR "CheckFormat: git is not installed")
endif()

execute_process(COMMAND ${GIT} ls-files -- *.c *.cc *.cpp *.cxx *.h *.hh *.hpp *.inl
                WORKING_DIRECTORY "${ROOT}" OUTPUT_VARIABLE _listing RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "CheckFormat: ${ROOT} is not in a git work tree")
endif()
string(REPLACE "\n" ";" _files "${_listing}")
list(FILTER _files EXCLUDE REGEX "^$")
foreach(_prefix ${EXCLUDE})
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" _quoted "${_prefix}")
  list(FILTER _files EXCLUDE REGEX "^${_quoted}")
endforeach()
if(NOT _files)
  message(FATAL_ERROR "CheckFormat: no tracked C or C++ file below ${ROOT}")
endif()

# One clang-format run over all files; it names each file it would change in a diagnostic.
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --ferror-limit=1 ${_files}
                WORKING_DIRECTORY "${ROOT}" ERROR_VARIABLE _diagnostics OUTPUT_QUIET RESULT_VARIABLE _rc)
string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: error: code should be clang-formatted" _hits "${_diagnostics}")
set(_unformatted)
foreach(_hit ${_hits})
  string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*$" "" _file "${_hit}")
  list(APPEND _unformatted "${_file}")
endforeach()
list(REMOVE_DUPLICATES _unformatted)
list(SORT _unformatted)
if(NOT _rc EQUAL 0 AND NOT _unformatted)
  message(FATAL_ERROR "CheckFormat: clang-format failed:\n${_diagnostics}")
endif()

list(LENGTH _files _count)
if(DEFINED EXPECT_UNFORMATTED)
  set(_expected ${EXPECT_UNFORMATTED})
  list(SORT _expected)
  if(NOT _unformatted STREQUAL _expected)
    message(FATAL_ERROR "CheckFormat reported [${_unformatted}] but the fixture holds [${_expected}] unformatted")
  endif()
  message(STATUS "format: the unformatted fixture files are named, the formatted ones are not")
elseif(_unformatted)
  string(REPLACE ";" "\n  " _names "${_unformatted}")
  message(FATAL_ERROR "format: these files are not formatted as .clang-format says:\n  ${_names}\n"
                      "Format them with: clang-format -i FILE...")
else()
  message(STATUS "format: all ${_count} tracked C and C++ files are formatted")
endif()
