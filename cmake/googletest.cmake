# GoogleTest compiled from Debian 12's own source (/usr/src/googletest, the
# googletest package) by the build's compiler: for Windows, which has no
# GoogleTest of its own, and for the ARM Linux builds, whose Debian 11 sysroot
# has a GoogleTest too old for the tests (1.10, without GTEST_FLAG_SET).
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_library(PkgConfig::GTEST ALIAS gtest_main)
set(GTEST_FOUND TRUE)
