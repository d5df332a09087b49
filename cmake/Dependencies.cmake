find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Concurrent Network DBus Test)
find_package(QCoro6 REQUIRED COMPONENTS Core)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)

# System libraries are reached only from Platform/; their headers are SYSTEM so their warnings stay theirs.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample libavfilter)
pkg_check_modules(X264 REQUIRED IMPORTED_TARGET x264)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET
  xcb xcb-shm xcb-randr xcb-damage xcb-composite xcb-xfixes xcb-ewmh xcb-xinput xcb-keysyms xcb-xtest)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(WEBRTC REQUIRED IMPORTED_TARGET webrtc-audio-processing)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
# ICU's character properties (which characters show nothing, which are emoji), as Qt's own text handling reads them.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
# libyuv (no pkg-config file in Debian): SIMD scaling and YUV to BGRA conversion for the preview's pictures.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(pallimor_libyuv INTERFACE)
target_include_directories(pallimor_libyuv SYSTEM INTERFACE "${LIBYUV_INCLUDE_DIR}")
target_link_libraries(pallimor_libyuv INTERFACE "${LIBYUV_LIBRARY}")
# Debian's pocketsphinx.pc names an include folder that the package does not ship; keep the ones that exist.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
add_library(pallimor_pocketsphinx INTERFACE)
foreach(dir ${POCKETSPHINX_INCLUDE_DIRS})
  if(EXISTS "${dir}")
    target_include_directories(pallimor_pocketsphinx SYSTEM INTERFACE "${dir}")
  endif()
endforeach()
target_link_libraries(pallimor_pocketsphinx INTERFACE ${POCKETSPHINX_LINK_LIBRARIES})

add_library(pallimor_warnings INTERFACE)
target_compile_options(pallimor_warnings INTERFACE -Wall -Wextra)
# Day-to-day builds only show warnings, so one from a newer compiler never stops a developer mid-change; CI fails on
# any warning in its build's output (scripts/build).
option(PALLIMOR_WERROR "Treat compiler warnings as errors" OFF)
if(PALLIMOR_WERROR)
  target_compile_options(pallimor_warnings INTERFACE -Werror)
endif()
