# The handheld's CPU class: soft-float ARM Linux (Debian armel) with ARMv4T code of
# our own, against the sysroot scripts/arm-sysroot.sh fetches, run under qemu-arm.
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
#         -DSNOWTREK_SYSROOT=$PWD/build-arm/sysroot
# Debian's armel C and C++ libraries are themselves ARMv5TE, so the programs are
# too; tests/arm/armv4t_code_test.sh keeps our own objects to ARMv4T.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -mfloat-abi=soft")

if(NOT SNOWTREK_SYSROOT)
  message(FATAL_ERROR "set SNOWTREK_SYSROOT to the armel sysroot (scripts/arm-sysroot.sh makes one)")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SNOWTREK_SYSROOT)
set(CMAKE_SYSROOT ${SNOWTREK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${SNOWTREK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the sysroot's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${SNOWTREK_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${SNOWTREK_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${SNOWTREK_SYSROOT}/usr/share/pkgconfig")

# The libraries' own dependencies (SDL 2 under sdl12-compat, pulseaudio's private
# library under libmikmod...) are found by the linker here, never on the machine.
set(link_dirs lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
foreach(dir ${link_dirs})
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${SNOWTREK_SYSROOT}/${dir}")
endforeach()
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${CMAKE_EXE_LINKER_FLAGS_INIT})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${CMAKE_EXE_LINKER_FLAGS_INIT})

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${SNOWTREK_SYSROOT})
