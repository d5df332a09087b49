# Included by the top-level CMakeLists.txt when PALLIMOR_FUZZ is on. Every file of the build is compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer, and with libFuzzer's coverage counters (`fuzzer-no-link`); only
# the fuzz targets link libFuzzer itself, which brings their main(). Undefined behaviour stops the run like a crash
# does, so a finding cannot scroll by. The one check left out, -fsanitize=function (a call through a pointer of
# another function type), makes clang 14 fail on every coroutine once the coverage counters are in ("Cannot
# represent a difference across sections").
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "PALLIMOR_FUZZ needs clang (CXX=clang++): libFuzzer is clang's")
endif()
set(PALLIMOR_FUZZ_SANITIZERS "-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all -fno-omit-frame-pointer")
string(APPEND CMAKE_CXX_FLAGS " ${PALLIMOR_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${PALLIMOR_FUZZ_SANITIZERS}")
