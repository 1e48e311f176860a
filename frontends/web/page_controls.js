// The controls around the picture: a click on the picture is a key, and so
// is a tap while the bar is up (the bars beside the picture are no key); a
// bar of buttons (Full screen, Save picture, Share link, and after the end
// Start again) comes up when the pointer moves or the screen is touched and
// fades after three seconds of stillness. A touch screen has no pointer to
// move, and a picture that covers it leaves no black to touch: there a touch
// while the bar is down only brings it up. The buttons are never a key: they
// take no keyboard focus, so every key still goes to the program, and Escape
// in full screen only leaves full screen, as browsers do.
'use strict';

(function () {
  const shared = window.kaleidoscopePage;
  const { status, fitted } = shared;
  const bar = document.getElementById('controls');
  const fullScreen = document.getElementById('full-screen');
  const save = document.getElementById('save');
  const share = document.getElementById('share');
  const startAgain = document.getElementById('start-again');
  const notice = document.getElementById('notice');
  const kStillness_ms = 3000;
  const kNotice_ms = 4000;

  let fadeTimer = null;
  function reveal() {
    bar.classList.add('shown');
    clearTimeout(fadeTimer);
    fadeTimer = setTimeout(fade, kStillness_ms);
  }
  function fade() {
    // Not from under a pointer that rests on a button.
    if (bar.matches(':hover')) {
      fadeTimer = setTimeout(fade, kStillness_ms);
      return;
    }
    bar.classList.remove('shown');
  }
  document.addEventListener('pointermove', reveal);
  document.addEventListener('pointerdown', reveal);

  // The canvas is the picture; the black around it only brings up the bar. This runs
  // before the document's listener, so the bar is as it was before the touch.
  function onPicture(event) {
    const picture = status.fitted?.picture;
    if (!picture) return false;
    const box = fitted.getBoundingClientRect();
    const x = (event.clientX - box.left) * fitted.width / box.width;
    const y = (event.clientY - box.top) * fitted.height / box.height;
    return x >= picture.left && x < picture.right && y >= picture.top && y < picture.bottom;
  }
  fitted?.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    if (!onPicture(event)) return;
    if (event.pointerType !== 'mouse' && !bar.classList.contains('shown')) return;
    shared.pressKey();
  });
  // A pressed button would keep the focus, and then take Enter and Space for itself.
  bar.addEventListener('mousedown', (event) => event.preventDefault());

  // Which buttons there are: saving and sharing while a wallpaper is on screen,
  // starting again once the program has ended.
  function offer() {
    const running = status.state === 'running';
    save.hidden = !(running && status.wallpaper);
    share.hidden = !(running && status.wallpaper);
    startAgain.hidden = !(status.state === 'ended' && status.exitCode !== null);
  }
  shared.on('wallpaper', offer);
  let revealedAtStart = false;
  shared.on('state', () => {
    offer();
    // Once when the page opens, so that a touch screen shows what there is, and at the end.
    if ((status.state === 'running' && !revealedAtStart) || status.state === 'ended') {
      revealedAtStart = true;
      reveal();
    }
  });
  offer();

  startAgain.addEventListener('click', () => shared.startAgain());

  // Full screen, also where only the prefixed form exists (Safari on iPad before 16.4).
  const root = document.documentElement;
  const fullScreenElement = () => document.fullscreenElement || document.webkitFullscreenElement;
  const canFullScreen = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  fullScreen.hidden = !canFullScreen;
  function showFullScreenState() {
    const on = Boolean(fullScreenElement());
    fullScreen.textContent = on ? 'Leave full screen' : 'Full screen';
    fullScreen.title = on ? 'Back to the window (Escape)' : 'Fill the screen (Escape leaves it)';
  }
  document.addEventListener('fullscreenchange', showFullScreenState);
  document.addEventListener('webkitfullscreenchange', showFullScreenState);
  function leaveFullScreen() {
    const leave = document.exitFullscreen || document.webkitExitFullscreen;
    Promise.resolve(leave.call(document)).catch(() => {});
  }
  fullScreen.addEventListener('click', () => {
    if (fullScreenElement()) {
      leaveFullScreen();
      return;
    }
    const enter = root.requestFullscreen || root.webkitRequestFullscreen;
    Promise.resolve(enter.call(root, { navigationUI: 'hide' }))
      .catch((error) => shared.say('Full screen is not allowed here: ' + error.message));
  });
  // Before the program's own listener: this Escape belongs to full screen.
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !fullScreenElement()) return;
    event.stopImmediatePropagation();
    leaveFullScreen();
  }, true);

  // A line of news above the bar; `link` is shown selectable, to be copied by hand.
  let noticeTimer = null;
  shared.say = (message, link = '') => {
    notice.textContent = message;
    if (link) {
      const address = document.createElement('span');
      address.className = 'link';
      address.textContent = link;
      notice.append(document.createElement('br'), address);
    }
    notice.classList.toggle('holds-link', Boolean(link));
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, link ? 4 * kNotice_ms : kNotice_ms);
  };
})();
