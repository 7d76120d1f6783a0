# The Windows edition (cmake/mingw-w64.cmake): SDL 2 and libmikmod as DLLs from
# scripts/windows-libs.sh, stb_image for the pictures, GoogleTest compiled from
# Debian's own source, and Wine to run what it builds. No pkg-config here: the
# machine's .pc files are Linux's.
set(SNOWTREK_BACKEND sdl2)
set(SNOWTREK_WINDOWS_LIBS "" CACHE PATH "SDL 2 and libmikmod built for Windows (scripts/windows-libs.sh's prefix)")
if(NOT EXISTS "${SNOWTREK_WINDOWS_LIBS}/lib/libSDL2.dll.a" OR NOT EXISTS "${SNOWTREK_WINDOWS_LIBS}/lib/libmikmod.dll.a")
  message(FATAL_ERROR "SNOWTREK_WINDOWS_LIBS must name the prefix scripts/windows-libs.sh fills")
endif()
# Programs run under Wine in the prefix scripts/windows-wine.sh makes, quietly.
set(SNOWTREK_WINE_PREFIX "${CMAKE_BINARY_DIR}/../wine" CACHE PATH "The Wine prefix the tests run in")
cmake_path(ABSOLUTE_PATH SNOWTREK_WINE_PREFIX NORMALIZE)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${SNOWTREK_WINE_PREFIX} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" wine)

# SDL's own headers would rename main to SDL_main; the game's main is its own.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL INTERFACE ${SNOWTREK_WINDOWS_LIBS}/include/SDL2)
target_compile_definitions(PkgConfig::SDL INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(PkgConfig::SDL INTERFACE ${SNOWTREK_WINDOWS_LIBS}/lib/libSDL2.dll.a)
# Pictures go through stb_image (src/backend/stbimage.cpp), compiled into the backend.
add_library(PkgConfig::SDLIMAGE INTERFACE IMPORTED)
add_library(PkgConfig::MIKMOD INTERFACE IMPORTED)
target_include_directories(PkgConfig::MIKMOD INTERFACE ${SNOWTREK_WINDOWS_LIBS}/include)
target_link_libraries(PkgConfig::MIKMOD INTERFACE ${SNOWTREK_WINDOWS_LIBS}/lib/libmikmod.dll.a)
# zlib from Debian's libz-mingw-w64-dev, linked in whole: no DLL more to ship.
add_library(PkgConfig::ZLIB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::ZLIB INTERFACE /usr/x86_64-w64-mingw32/lib/libz.a)
# The few POSIX calls and constants of the tools and tests that mingw spells
# otherwise or keeps behind a switch.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/windows-posix.h")
add_compile_definitions(_USE_MATH_DEFINES)

include(${CMAKE_CURRENT_LIST_DIR}/googletest.cmake)

# Every program finds the two DLLs beside it, in the build folder as in the zip.
foreach(dll SDL2.dll libmikmod.dll)
  file(COPY ${SNOWTREK_WINDOWS_LIBS}/bin/${dll} DESTINATION ${CMAKE_BINARY_DIR})
  file(COPY ${SNOWTREK_WINDOWS_LIBS}/bin/${dll} DESTINATION ${CMAKE_BINARY_DIR}/tests)
endforeach()

# snowtrek.exe: the game's main behind the start of src/launcher/windows.cpp, a
# Windows program without a console, with the game's icon and version.
function(snowtrek_windows_game target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/launcher/windows.cpp
                 ${CMAKE_SOURCE_DIR}/src/launcher/submit.cpp ${CMAKE_SOURCE_DIR}/src/launcher/submit_winhttp.cpp
                 ${CMAKE_BINARY_DIR}/windows/snowtrek.rc)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/main.cpp PROPERTIES COMPILE_DEFINITIONS main=gameMain)
  # UrlEscapeW's URL_ESCAPE_URI_COMPONENT, from Windows 8 on.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/launcher/submit_winhttp.cpp PROPERTIES
    COMPILE_DEFINITIONS "_WIN32_WINNT=0x0602;NTDDI_VERSION=0x06020000")
  # Debian's nlohmann-json is headers alone; its folder is reached through a link
  # of its own, since /usr/include as a whole holds Linux's C headers.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
  file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/json-include)
  target_link_libraries(${target} PRIVATE winhttp shlwapi)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  string(REPLACE "." "," version_commas "${PROJECT_VERSION}.0.0")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/snowtrek.rc.in ${CMAKE_BINARY_DIR}/windows/snowtrek.rc @ONLY)
endfunction()

# The tests that stay with the Linux build (tests/windows/run.sh plays the
# Windows game itself, from its zip and its installer):
# - game_binary_test, launcher_test, window_test, bad_data_test: the Linux game
#   reads data/ from where it is started and the snowtrek command finds it; the
#   Windows game finds data\ beside itself and says what is wrong in a box.
# - gamepad_sdl_test: SDL 1.2's joystick calls over sdl12-compat's virtual pad.
# - music_pack_test, music_test: play modules through openmpt123, a Linux
#   program, and compare a game with music and one without in a forked child.
# - submit_test: it wants the Linux build's leaderboard server; tests/windows/run.sh
#   runs it against snowtrek.exe.
# - replay_watch_test, race_window_test: the Linux game's window under Xvfb,
#   like window_test (race_test plays today's run and races on Windows).
set(SNOWTREK_TESTS_NOT_HERE game_binary_test launcher_test window_test bad_data_test gamepad_sdl_test
    music_pack_test music_test submit_test replay_watch_test race_window_test)

# The shell tests name the programs as on Linux: beside each .exe they start, a
# link without the .exe, which Wine runs all the same.
function(snowtrek_windows_program_links)
  set(programs itgen snowtrek-replay snowtrek-soak snowtrek-text artgen)
  set(links "")
  foreach(program ${programs})
    list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink ${program}.exe ${CMAKE_BINARY_DIR}/${program})
  endforeach()
  add_custom_target(program-links ALL ${links})
  add_dependencies(program-links ${programs})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL snowtrek_windows_program_links)
