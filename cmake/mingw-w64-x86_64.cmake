# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix:
# the posix thread model, which std::thread needs). Used by scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZOVIRAVA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZOVIRAVA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOVIRAVA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOVIRAVA_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree (and whatever the caller adds
# to CMAKE_FIND_ROOT_PATH, such as a GoogleTest built with this file), never
# from the build machine's /usr; programs such as pkg-config do.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZOVIRAVA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run alone: the C and C++ runtimes and winpthreads linked in,
# so that no MinGW DLL has to lie beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
