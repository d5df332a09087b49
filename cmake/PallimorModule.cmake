# A cold build spends most of its time parsing the same Qt, standard-library and JSON headers in every file;
# precompiling them once per target saves that. For the batched builds (fuzzing, sanitizers) only: a source that
# forgets an include builds under the forced header and fails in a user's build.
option(PALLIMOR_PRECOMPILED_HEADERS "Precompile the most used system headers per target" OFF)
set(PALLIMOR_COMMON_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional>
  <set> <string> <thread> <variant> <vector> <QByteArray> <QImage> <QObject> <QString> <QCoroTask>
  <nlohmann/json.hpp> <fmt/format.h>)

# Compiling a few .cpp files as one saves parsing the same headers and instantiating the same templates again. For the
# batched builds only, like the precompiled headers: within a batch one file's includes and `using` reach the next.
option(PALLIMOR_UNITY_BUILD "Compile each target's sources in batches (for cold builds)" OFF)
set(PALLIMOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

function(pallimor_speed_up_cold_build target)
  if(PALLIMOR_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${PALLIMOR_COMMON_HEADERS} ${ARGN})
    # Clang stamps the header with the time it was made, which keeps ccache from reusing the objects built on it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
  if(PALLIMOR_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PALLIMOR_UNITY_BATCH_SIZE})
    # In a batch every .cpp but the first looks like a header to g++, which then warns about each class holding
    # a type from a file's anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# A test of its own for every test case is what a developer wants to pick and rerun; but each then starts the
# executable again and builds its suite's fixtures again (movies made with ffmpeg, a loaded project), which cost a
# small machine most of its test time. CI runs each suite of the plain tests as one test instead.
option(PALLIMOR_TEST_BY_SUITE "Run each GoogleTest suite of the plain tests as one ctest test" OFF)
# A sanitized build runs every test several times slower; its time limits grow with it.
set(PALLIMOR_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Multiplies every test's time limit")

# Registers, when ctest starts, one test per suite of `target` that `filter` selects (see GTestSuites.cmake).
function(pallimor_discover_suites target filter timeout)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(executable "$<TARGET_FILE:${target}>")
  string(CONCAT content
    "if(EXISTS \"${executable}\")\n"
    "  if(NOT EXISTS \"${base}.cmake\" OR NOT \"${base}.cmake\" IS_NEWER_THAN \"${executable}\")\n"
    "    include(\"${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake\")\n"
    "    pallimor_write_suite_tests([==[${executable}]==] [==[${filter}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]"
    " ${timeout} [==[${base}.cmake]==])\n"
    "  endif()\n"
    "  include(\"${base}.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# pallimor_module(<name> [DEPS <targets>...])
# A module is every .cpp/.h under its folder (sub-folders included) compiled into one static library, so adding a
# file never needs a CMake edit. Includes are rooted at the repository:
# "CaptureEngine/Coordinator/RecordingCoordinator.h".
function(pallimor_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources} "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE pallimor_warnings)
  pallimor_speed_up_cold_build(${name})
endfunction()

# Test code is optimised less than the program it tests: g++ spends as long optimising a test file's assertions and
# fixtures at -O2 as parsing it, a third of a cold build's time, and nothing in them is measured for speed.
add_library(pallimor_test_code INTERFACE)
target_compile_options(pallimor_test_code INTERFACE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

# pallimor_test(<Module>): one GoogleTest executable per module from tests/<Module>/*.cpp. Suites whose name ends in
# "Env" need the services of scripts/test-env (a display, sound, a keyring) and carry the ctest label "env".
function(pallimor_test module)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  set(target ${module}Tests)
  math(EXPR suite_timeout "900 * ${PALLIMOR_TEST_TIMEOUT_FACTOR}")
  math(EXPR test_timeout "300 * ${PALLIMOR_TEST_TIMEOUT_FACTOR}")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${module} TestSupport pallimor_warnings pallimor_test_code)
  pallimor_speed_up_cold_build(${target} <gtest/gtest.h> <gmock/gmock.h>)
  if(PALLIMOR_TEST_BY_SUITE)
    pallimor_discover_suites(${target} "-*Env.*" ${suite_timeout})
  else()
    gtest_discover_tests(${target}
      TEST_FILTER "-*Env.*" TEST_LIST ${target}_PLAIN
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${test_timeout})
  endif()
  # Every Env test of a run shares one sound server: suites that listen to what its output plays would hear the
  # others' sound, so they take the output in turn, as do the suites that play a project aloud in an editor window.
  set(listening "PlayerEnv.*:PreviewPlaybackEnv.*:EditorViewModelEnv.*:MusicLibraryModelEnv.*:EditorWindowEnv.*:EditorKeysEnv.*:EditorModelsEnv.*")
  # Likewise they share one session bus: suites that play the desktop's portal on it (its settings, its global
  # shortcuts), or need it absent, take the portal's name in turn.
  set(portal "AppearanceEnv.*:PortalGlobalShortcutEnv.*:SettingsShortcutEnv.*")
  # And one X display: suites that compare a take of the whole screen with a reference take run alone, so that no
  # other suite's window comes or goes between the two. So do the screen reader's suites, which read what the
  # application shows of the sound server's microphones (one microphone is a name, more are a menu) while other suites
  # plug and unplug theirs, and which need the accessibility bus to themselves. So do the editor's own runs, which
  # press Ctrl+Q: beside other suites it would reach whichever window has the focus, and another suite's Ctrl+Q theirs.
  set(whole_screen "OverlayTakeEnv.*:ScreenReaderEnv.*:OpenEditorEnv.*")
  # And one accessibility bus and bus name: suites that start the whole application take them in turn, so that a
  # reader finds only the application under test and a bus call reaches it, not another suite's. The same turn holds
  # the user's one sign-in channel: a `pallimor login` waiting in another suite would leave a second one refused.
  set(application "ApplicationEnv.*:ApplicationQuitEnv.*:BusActivationEnv.*:CloudCLIEnv.*:PresentWindowEnv.*:SessionEndEnv.*:StatusNotifierTrayEnv.*")
  gtest_discover_tests(${target}
    TEST_FILTER "*Env.*-${listening}:${portal}:${whole_screen}:${application}" TEST_LIST ${target}_ENV
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS env TIMEOUT ${test_timeout})
  gtest_discover_tests(${target}
    TEST_FILTER "${listening}" TEST_LIST ${target}_LISTENING
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS env TIMEOUT ${test_timeout} RESOURCE_LOCK sound-output)
  gtest_discover_tests(${target}
    TEST_FILTER "${portal}" TEST_LIST ${target}_PORTAL
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS env TIMEOUT ${test_timeout} RESOURCE_LOCK desktop-portal)
  gtest_discover_tests(${target}
    TEST_FILTER "${whole_screen}" TEST_LIST ${target}_WHOLE_SCREEN
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS env TIMEOUT ${test_timeout} RUN_SERIAL TRUE)
  gtest_discover_tests(${target}
    TEST_FILTER "${application}" TEST_LIST ${target}_APPLICATION
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS env TIMEOUT ${test_timeout} RESOURCE_LOCK whole-application)
endfunction()
