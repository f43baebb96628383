# Cross-builds the 32-bit Windows module and its tests with Debian's MinGW-w64 posix-thread compilers.
# CTest runs the resulting executables under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(tallyscope_mingw i686-w64-mingw32)
set(CMAKE_C_COMPILER ${tallyscope_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tallyscope_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tallyscope_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tallyscope_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# SSE2 doubles instead of x87's 80-bit registers, so that every figure matches the Linux build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Static libgcc, libstdc++ and winpthread everywhere: no MinGW runtime DLL is needed beside the
# executables or the module (they import only KERNEL32 and msvcrt).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
