# Cross-builds the core, quillomat-cli and their tests for 64-bit Windows with Debian's
# MinGW-w64 toolchain. The programs link their runtime statically, so the .exe files run
# as they are on Windows (and under Wine, which CTest uses to run the tests).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(QUILLOMAT_WINE NAMES wine64 wine)
if(QUILLOMAT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLOMAT_WINE})
endif()

# GCC 12 warns of overlapping copies inside its own std::string code at -O2 and above, a
# known false alarm (GCC bug 105329) that would stop a build with warnings as errors.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
