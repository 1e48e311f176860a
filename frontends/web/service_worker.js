// The page's offline copy. On its first visit the page installs this worker,
// which keeps the page, its scripts, the program and the icons in a cache of
// this build; from then on they come from the cache, so the page works with
// no network. scripts/build-web.sh writes the build's name (a digest of every
// file) and the list of files below, so a new build is a new worker: the
// browser installs it at the next visit, it fills a cache of its own, and
// drops the caches of older builds.
'use strict';

const kBuild = 'unstamped';
const kFiles = [];
const kCache = 'kaleidoscope-' + kBuild;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, which may still hold files of an older build.
  const requests = kFiles.map((file) => new Request(file, { cache: 'reload' }));
  // A file that cannot be fetched fails the install, and the browser drops this worker:
  // its cache goes too, or it would stay behind empty, or with half the files.
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(requests))
    .then(() => self.skipWaiting(),
          (error) => caches.delete(kCache).then(() => { throw error; })));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('kaleidoscope-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page is the same file whatever its parameters (?time= and the rest).
  const ignoreSearch = request.mode === 'navigate';
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(request, { ignoreSearch }))
    .then((kept) => kept || fetch(request)));
});
