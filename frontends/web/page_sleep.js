// The program's sleep in the page: it gives the page the processor until a
// timer ends or a key is typed, whichever comes first; and its yield, which
// gives the browser one turn (paint, take keys) and comes back at once. Like
// emscripten_sleep, both resume the program through callUserCallback, so that
// the program may end (and stop the runtime) right after it wakes.
mergeInto(LibraryManager.library, {
  kaleidoscope_page_sleep__deps: ['$callUserCallback'],
  kaleidoscope_page_sleep: function(ms) {
    Asyncify.handleSleep((wakeUp) => {
      Module.page.sleep(ms).then(() => callUserCallback(wakeUp));
    });
  },
  kaleidoscope_page_yield__deps: ['$callUserCallback'],
  kaleidoscope_page_yield: function() {
    Asyncify.handleSleep((wakeUp) => {
      Module.page.giveTurn().then(() => callUserCallback(wakeUp));
    });
  },
});
