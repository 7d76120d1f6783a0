# Today's ARM Linux (handhelds, the Raspberry Pi): 64-bit (arm64) or hard-float
# 32-bit (armhf) programs with the SDL 2 backend, built by Debian 12's cross
# compilers against a sysroot of Debian 11's libraries, so that they need no
# glibc newer than 2.31 (tests/arm/glibc_symbols_test.sh checks), and run here
# under qemu-aarch64 or qemu-arm.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-sdl2.cmake \
#         -DSNOWTREK_ARCH=arm64 -DSNOWTREK_SYSROOT=$PWD/build-arm64/sysroot
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SNOWTREK_ARCH)
if(SNOWTREK_ARCH STREQUAL arm64)
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(snowtrek_triple aarch64-linux-gnu)
  set(snowtrek_qemu qemu-aarch64)
elseif(SNOWTREK_ARCH STREQUAL armhf)
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
  set(snowtrek_triple arm-linux-gnueabihf)
  set(snowtrek_qemu qemu-arm)
else()
  message(FATAL_ERROR "set SNOWTREK_ARCH to arm64 or armhf")
endif()
set(CMAKE_C_COMPILER ${snowtrek_triple}-gcc)
set(CMAKE_CXX_COMPILER ${snowtrek_triple}-g++)
set(SNOWTREK_BACKEND sdl2 CACHE STRING "")
set(SNOWTREK_GLIBC_2_31 ON)

# Debian's cross compilers search their own C library (Debian 12's glibc 2.36,
# in /usr/<triple>) before the sysroot's. Only the sysroot's may be seen: its
# headers after the compiler's own, its start files and libraries first.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include OUTPUT_VARIABLE gcc_include
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(cxx_include /usr/${snowtrek_triple}/include/c++/${gcc_version})
set(libc_include ${SNOWTREK_SYSROOT}/usr/include/${snowtrek_triple} ${SNOWTREK_SYSROOT}/usr/include)
set(CMAKE_C_FLAGS_INIT -nostdinc)
set(CMAKE_CXX_FLAGS_INIT -nostdinc)
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${gcc_include} ${libc_include})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${cxx_include} ${cxx_include}/${snowtrek_triple} ${cxx_include}/backward
    ${gcc_include} ${libc_include})
# glibc 2.31 keeps the threads in a library of their own. The C++ runtime is
# linked in: a device's own may be older than the compiler's. libgcc's
# unwinder is not: GCC 12's static one asks for glibc 2.35; libgcc_s.so.1 is on
# every system, and the linker takes Debian 11's from the sysroot.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${SNOWTREK_SYSROOT}/usr/lib/${snowtrek_triple}/ -L${SNOWTREK_SYSROOT}/lib/${snowtrek_triple} \
-L${SNOWTREK_SYSROOT}/usr/lib/${snowtrek_triple} -pthread -static-libstdc++")
include(${CMAKE_CURRENT_LIST_DIR}/arm-sysroot.cmake)
