# What every ARM cross build shares (cmake/arm-linux-gnueabi.cmake for the GP2X's
# CPU class, cmake/arm-linux-sdl2.cmake for today's ARM Linux):
# compiling and linking against the sysroot scripts/arm-sysroot.sh fills, and
# running what is built under qemu. Set snowtrek_triple (the Debian multiarch
# name) and snowtrek_qemu before including it.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT SNOWTREK_SYSROOT)
  message(FATAL_ERROR "set SNOWTREK_SYSROOT to the sysroot scripts/arm-sysroot.sh makes")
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
    "${SNOWTREK_SYSROOT}/usr/lib/${snowtrek_triple}/pkgconfig:${SNOWTREK_SYSROOT}/usr/share/pkgconfig")

# The libraries' own dependencies (SDL 2, pulseaudio's private library under
# libmikmod...) are found by the linker here, never on the machine.
set(link_dirs lib/${snowtrek_triple} usr/lib/${snowtrek_triple} usr/lib/${snowtrek_triple}/pulseaudio)
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT "")
foreach(dir ${link_dirs})
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${SNOWTREK_SYSROOT}/${dir}")
endforeach()
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${CMAKE_EXE_LINKER_FLAGS_INIT})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${CMAKE_EXE_LINKER_FLAGS_INIT})

set(CMAKE_CROSSCOMPILING_EMULATOR ${snowtrek_qemu} -L ${SNOWTREK_SYSROOT})
