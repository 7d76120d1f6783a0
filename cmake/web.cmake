# The browser build (emcmake): emscripten's own SDL and stb_image stand in for
# SDL 1.2 and SDL_image, libmikmod comes from scripts/mikmod.sh web and zlib from
# scripts/web-zlib.sh. No
# pkg-config here: emcmake leaves it pointing at the host's libraries.
set(SNOWTREK_BACKEND web)
# What a player waits for is the site's bytes: the game is optimised for size
# (after the build type's -O3, so this one holds). Its drawn pass has the time
# to spare (docs/performance.md, "In a browser"); integer code draws and ticks
# the same at any level, as the web test's frames show.
add_compile_options(-Oz)
add_link_options(-Oz)
set(SNOWTREK_MIKMOD_WEB "" CACHE PATH "libmikmod built for the browser (include/, lib/)")
if(NOT EXISTS "${SNOWTREK_MIKMOD_WEB}/lib/libmikmod.a")
  message(FATAL_ERROR "SNOWTREK_MIKMOD_WEB must name the output of scripts/mikmod.sh web")
endif()

add_library(PkgConfig::SDL INTERFACE IMPORTED)
add_library(PkgConfig::SDLIMAGE INTERFACE IMPORTED)
target_link_options(PkgConfig::SDLIMAGE INTERFACE -sSTB_IMAGE=1)
add_library(PkgConfig::MIKMOD INTERFACE IMPORTED)
target_include_directories(PkgConfig::MIKMOD INTERFACE ${SNOWTREK_MIKMOD_WEB}/include)
target_link_libraries(PkgConfig::MIKMOD INTERFACE ${SNOWTREK_MIKMOD_WEB}/lib/libmikmod.a)
set(SNOWTREK_ZLIB_WEB "" CACHE PATH "zlib built for the browser (include/, lib/)")
if(NOT EXISTS "${SNOWTREK_ZLIB_WEB}/lib/libz.a")
  message(FATAL_ERROR "SNOWTREK_ZLIB_WEB must name the output of scripts/web-zlib.sh")
endif()
add_library(PkgConfig::ZLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::ZLIB INTERFACE ${SNOWTREK_ZLIB_WEB}/include)
target_link_libraries(PkgConfig::ZLIB INTERFACE ${SNOWTREK_ZLIB_WEB}/lib/libz.a)

# Where the site lands: the page and its modules, the game (snowtrek.js, .wasm,
# .data), the manifest, the icons and the service worker, and nothing else.
set(SNOWTREK_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder the web site is written to")

function(snowtrek_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SNOWTREK_WEB_SITE})
  target_link_options(${target} PRIVATE
    # The game reads data/ relative to where it runs, as on the desktop.
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    -sALLOW_MEMORY_GROWTH=1
    # Only a page starts it (the tools for node are built on their own, below):
    # no glue for node or a shell.
    -sENVIRONMENT=web
    # The game allocates at start-up and hardly after: the small allocator.
    -sMALLOC=emmalloc
    # A failed start-up ends the program, so the page can say why.
    -sEXIT_RUNTIME=1
    # The page writes a run to watch into the file system before main starts.
    -sEXPORTED_RUNTIME_METHODS=[FS]
    -sMINIFY_HTML=0)
  # data/ is packed when the game is linked.
  file(GLOB data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data})
  set(page index.html main.js game.js runs.js board.js play.js store.js snowtrek.webmanifest icon-192.png icon-512.png icon-maskable.png sw.js)
  list(TRANSFORM page PREPEND ${CMAKE_SOURCE_DIR}/web/)
  add_custom_command(OUTPUT ${SNOWTREK_WEB_SITE}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSITE=${SNOWTREK_WEB_SITE}
            -P ${CMAKE_SOURCE_DIR}/cmake/web-site.cmake
    DEPENDS ${target} ${page} ${CMAKE_SOURCE_DIR}/packaging/icons/snowtrek-32.png
            ${CMAKE_SOURCE_DIR}/src/backend/keys.h
            ${CMAKE_SOURCE_DIR}/cmake/web-site.cmake
    COMMENT "The site in ${SNOWTREK_WEB_SITE}")
  add_custom_target(${target}-site ALL DEPENDS ${SNOWTREK_WEB_SITE}/sw.js)
endfunction()

# A tool for node rather than a page: it reads and writes the real files of
# the machine, from the directory it is started in, as on the desktop.
function(snowtrek_node_tool target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endfunction()
