// Where the picture stands. The fitted canvas is as many device pixels as its
// area: the whole viewport for ?fit=cover (the default), which the picture
// fills; the part of it that is safe from notches and rounded corners for
// ?fit=contain and ?fit=whole, which show the whole picture. The program
// paints the screen into it by the same rule as everywhere else
// (frontends/picture/fit_layout.h), so the browser never scales it. The
// canvas's edges fall on device pixels.
//
// The text screen (640 x 400) takes the largest whole number of device pixels
// per screen pixel that fits the safe area, or is scaled down to fit, centred.
'use strict';

(function () {
  const { fitted, text, status } = window.kaleidoscopePage;
  const stage = document.getElementById('stage');
  const modes = ['cover', 'contain', 'whole'];
  const asked = new URLSearchParams(window.location.search).get('fit');
  // A mode the program refuses ends it with a message; the page lays out as cover meanwhile.
  const mode = modes.includes(asked) ? asked : 'cover';
  // Larger than any screen, and within what every browser's canvas takes.
  const kLargestSide_px = 16384;

  // Device pixels, rounded, as CSS pixels.
  const snapped = (css, ratio) => Math.round(css * ratio) / ratio;

  function placeText(area, ratio) {
    const fits = Math.min(area.width / 640, area.height / 400);
    const scale = fits >= 1 ? Math.floor(fits * ratio) / ratio : Math.max(fits, 0);
    const shownWidth = snapped(640 * scale, ratio);
    const shownHeight = snapped(400 * scale, ratio);
    text.style.width = shownWidth + 'px';
    text.style.height = shownHeight + 'px';
    text.style.left = snapped(area.left + (area.width - shownWidth) / 2, ratio) + 'px';
    text.style.top = snapped(area.top + (area.height - shownHeight) / 2, ratio) + 'px';
    // The text screen's 8 x 16 cells, in a font that keeps its 80 columns within the width.
    text.style.fontSize = 13 * scale + 'px';
    text.style.lineHeight = 16 * scale + 'px';
  }

  function placeFitted(area, ratio) {
    const left = Math.round(area.left * ratio);
    const top = Math.round(area.top * ratio);
    const width = Math.min(Math.max(Math.round((area.left + area.width) * ratio) - left, 0),
                           kLargestSide_px);
    const height = Math.min(Math.max(Math.round((area.top + area.height) * ratio) - top, 0),
                            kLargestSide_px);
    fitted.style.left = left / ratio + 'px';
    fitted.style.top = top / ratio + 'px';
    fitted.style.width = width / ratio + 'px';
    fitted.style.height = height / ratio + 'px';
    status.fitted = { mode, width, height };
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    // The stage fills the viewport; its padding is the safe-area insets.
    const style = getComputedStyle(stage);
    const safe = {
      left: parseFloat(style.paddingLeft),
      top: parseFloat(style.paddingTop),
      width: stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      height: stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
    };
    const whole = { left: 0, top: 0, width: stage.clientWidth, height: stage.clientHeight };
    placeText(safe, ratio);
    if (fitted) placeFitted(mode === 'cover' ? whole : safe, ratio);
    window.kaleidoscopePage.relayout();
  }

  window.addEventListener('resize', fit);
  // A move to a screen of another pixel density may change no size.
  let density = null;
  function watchDensity() {
    if (density) density.removeEventListener('change', onDensity);
    density = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    density.addEventListener('change', onDensity);
  }
  function onDensity() {
    watchDensity();
    fit();
  }
  watchDensity();
  fit();
})();
