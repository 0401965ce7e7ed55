# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and Qt need). USTOYAN_MINGW_PREFIX names the kit's library prefix (zlib, SQLite,
# OpenSSL, libpq, minizip, libxlsxwriter, libsodium, ReadStat) and, when Qt is built already,
# the kit's Qt; both are searched for the target's headers and libraries, never the build
# machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_AR ${_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_triplet}-strip CACHE FILEPATH "")

if(NOT USTOYAN_MINGW_PREFIX AND DEFINED ENV{USTOYAN_MINGW_PREFIX})
  set(USTOYAN_MINGW_PREFIX $ENV{USTOYAN_MINGW_PREFIX})
endif()
# Passed on to the projects try_compile makes, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES USTOYAN_MINGW_PREFIX USTOYAN_MINGW_QT)
if(NOT USTOYAN_MINGW_QT AND DEFINED ENV{USTOYAN_MINGW_QT})
  set(USTOYAN_MINGW_QT $ENV{USTOYAN_MINGW_QT})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet} ${USTOYAN_MINGW_PREFIX} ${USTOYAN_MINGW_QT})
# Programs (moc, rcc, uic, ...) are the build machine's; headers, libraries and packages the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built programs (the data folder tool at build time, the test programs) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

# The kit's Qt reads no zstd-compressed resources; the build machine's rcc would write them.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
