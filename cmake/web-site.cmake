# Puts the site together after the game is linked (cmake -P, from web.cmake):
# the page and its script's modules (main.js and what it imports), its manifest and icons beside the
# game's snowtrek.js, .wasm and .data, and the service worker, whose cache is
# named after the content of all of these, so that any change to the site makes
# a new worker and a new cache.
#   cmake -DSOURCE_DIR=<repository> -DSITE=<site folder> -P web-site.cmake
#
# The page and game.js are filled in as they are copied: @keyName@ numbers from the game's
# own list of keys (src/backend/keys.h), @GAME_VERSION@ from the content of the
# game's three files (the page asks for them by it, so a host may keep them for
# good), @WASM_BYTES@ and @DATA_BYTES@ from their sizes, for the loading bar.
cmake_minimum_required(VERSION 3.20)  # IN_LIST

# The keys are written there as X(keyLeft, 276).
file(READ ${SOURCE_DIR}/src/backend/keys.h keys_h)
string(REGEX MATCHALL "X\\(key[A-Za-z0-9]+, *[0-9]+\\)" key_entries "${keys_h}")
set(known GAME_VERSION WASM_BYTES DATA_BYTES)
foreach(key_entry ${key_entries})
  string(REGEX MATCH "X\\((key[A-Za-z0-9]+), *([0-9]+)\\)" key_entry "${key_entry}")
  set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  list(APPEND known ${CMAKE_MATCH_1})
endforeach()
if(NOT DEFINED keyLeft)
  message(FATAL_ERROR "no keys found in ${SOURCE_DIR}/src/backend/keys.h")
endif()

# configure_file would quietly write nothing for a name it does not know.
set(filled index.html game.js)
foreach(file ${filled})
  file(READ ${SOURCE_DIR}/web/${file} text)
  string(REGEX MATCHALL "@[A-Za-z0-9_]+@" wanted "${text}")
  foreach(name ${wanted})
    string(REPLACE "@" "" name ${name})
    if(NOT name IN_LIST known)
      list(JOIN known ", " names)
      message(FATAL_ERROR "web/${file} names @${name}@, which the build does not know; it knows ${names}")
    endif()
  endforeach()
endforeach()

set(game_files snowtrek.js snowtrek.wasm snowtrek.data)
set(sums "")
foreach(file ${game_files})
  file(SHA256 ${SITE}/${file} sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
string(SHA256 GAME_VERSION "${sums}")
string(SUBSTRING ${GAME_VERSION} 0 16 GAME_VERSION)
file(SIZE ${SITE}/snowtrek.wasm WASM_BYTES)
file(SIZE ${SITE}/snowtrek.data DATA_BYTES)
configure_file(${SOURCE_DIR}/web/index.html ${SITE}/index.html @ONLY)

# The page's modules go without their lines of comment (a line that starts
# with //), which are for whoever reads the source, not for every player's
# download: they were a third of the modules' packed size. game.js is filled in too.
set(modules main.js game.js runs.js board.js play.js store.js)
foreach(file ${modules})
  file(READ ${SOURCE_DIR}/web/${file} text)
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  if(file IN_LIST filled)
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  file(WRITE ${SITE}/${file} "${text}")
endforeach()

set(copies
  web/snowtrek.webmanifest snowtrek.webmanifest
  web/icon-192.png icon-192.png
  web/icon-512.png icon-512.png
  web/icon-maskable.png icon-maskable.png
  packaging/icons/snowtrek-32.png icon-32.png)
set(site_files ${game_files} ${modules} index.html)
while(copies)
  list(POP_FRONT copies from to)
  configure_file(${SOURCE_DIR}/${from} ${SITE}/${to} COPYONLY)
  list(APPEND site_files ${to})
endwhile()

list(SORT site_files)
set(sums "")
set(quoted "\"./\"")
foreach(file ${site_files})
  file(SHA256 ${SITE}/${file} sum)
  string(APPEND sums "${sum}  ${file}\n")
  string(APPEND quoted ", \"${file}\"")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES "[${quoted}]")
configure_file(${SOURCE_DIR}/web/sw.js ${SITE}/sw.js @ONLY)
