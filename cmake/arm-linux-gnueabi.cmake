# The handheld's CPU class: soft-float ARM Linux (Debian armel) with ARMv4T code of
# our own, against the sysroot scripts/arm-sysroot.sh fetches, run under qemu-arm.
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
#         -DSNOWTREK_SYSROOT=$PWD/build-arm/sysroot
# Debian's armel C and C++ libraries are themselves ARMv5TE, so the programs are
# too; tests/arm/armv4t_code_test.sh keeps our own objects to ARMv4T.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -mfloat-abi=soft")
set(snowtrek_triple arm-linux-gnueabi)
set(snowtrek_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/arm-sysroot.cmake)
