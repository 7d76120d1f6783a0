# Puts the site together after the game is linked (cmake -P, from web.cmake):
# the page, its manifest and icons beside the game's snowtrek.js, .wasm and
# .data, and the service worker, whose cache is named after the content of all
# of these, so that any change to the site makes a new worker and a new cache.
#   cmake -DSOURCE_DIR=<repository> -DSITE=<site folder> -P web-site.cmake
set(copies
  web/index.html index.html
  web/snowtrek.webmanifest snowtrek.webmanifest
  web/icon-192.png icon-192.png
  web/icon-512.png icon-512.png
  web/icon-maskable.png icon-maskable.png
  packaging/icons/snowtrek-32.png icon-32.png)
set(site_files snowtrek.js snowtrek.wasm snowtrek.data)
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
