// Offline and installable: a service worker (service_worker.js) keeps the
// page, its scripts and the program, so that a second visit works without a
// network. Served pages only: a page opened from disk has no worker.
'use strict';

(function () {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  // Every visit asks the server for the worker itself, so a new build is found at once.
  navigator.serviceWorker.register('service_worker.js', { updateViaCache: 'none' })
    .catch((error) => console.warn('kaleidoscope: no offline copy: ' + error.message));
})();
