// Keeps the page's files, so that a player who has opened the page once can play
// without a network. The build names the cache after the files' content: a new
// site brings a new worker, which fetches every file afresh, and once it takes
// over, the old files go. Everything is served from the one cache, so a page never
// mixes the files of two versions.
"use strict";
const files = @SITE_FILES@;
// Caches belong to the whole site's origin; the scope keeps two copies of the
// game in different folders apart.
const prefix = "snowtrek " + self.registration.scope + " ";
const cacheName = prefix + "@SITE_VERSION@";

self.addEventListener("install", event => {
  // "no-cache" asks the server whether each file is still current, so a stale
  // copy in the browser's own cache never lands in the new version's.
  event.waitUntil(caches.open(cacheName)
    .then(cache => cache.addAll(files.map(file => new Request(file, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
  event.waitUntil(caches.keys().then(names =>
    Promise.all(names.filter(name => name.startsWith(prefix) && name !== cacheName).map(name => caches.delete(name)))));
});

self.addEventListener("fetch", event => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(cacheName)
    .then(cache => cache.match(event.request, { ignoreSearch: true }))
    .then(kept => kept || fetch(event.request)));
});
