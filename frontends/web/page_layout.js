// Where the picture stands: as large as the screen allows, centred on black
// inside the part of the screen that is safe from notches and rounded corners.
//
// When the 640 x 480 picture fits at least at its own size, it takes the
// largest whole number of device pixels per screen pixel that fits, so that
// every pixel stays square and sharp; on a smaller screen it is scaled down
// to fit, with its proportions kept. The text screen (640 x 400) takes the
// same scale. Positions are rounded to device pixels, so that the edges of
// the screen pixels fall on the device's.
'use strict';

(function () {
  const { canvas, text } = window.kaleidoscopePage;
  const stage = document.getElementById('stage');

  // Device pixels, rounded, as CSS pixels.
  const snapped = (css, ratio) => Math.round(css * ratio) / ratio;

  function place(element, width, height, scale, area, ratio) {
    const shownWidth = snapped(width * scale, ratio);
    const shownHeight = snapped(height * scale, ratio);
    element.style.width = shownWidth + 'px';
    element.style.height = shownHeight + 'px';
    element.style.left = snapped(area.left + (area.width - shownWidth) / 2, ratio) + 'px';
    element.style.top = snapped(area.top + (area.height - shownHeight) / 2, ratio) + 'px';
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    // The stage fills the viewport; its padding is the safe-area insets.
    const style = getComputedStyle(stage);
    const area = {
      left: parseFloat(style.paddingLeft),
      top: parseFloat(style.paddingTop),
      width: stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      height: stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
    };
    const fits = Math.min(area.width / 640, area.height / 480);
    const scale = fits >= 1 ? Math.floor(fits * ratio) / ratio : Math.max(fits, 0);
    if (canvas) place(canvas, 640, 480, scale, area, ratio);
    place(text, 640, 400, scale, area, ratio);
    // The text screen's 8 x 16 cells, in a font that keeps its 80 columns within the width.
    text.style.fontSize = 13 * scale + 'px';
    text.style.lineHeight = 16 * scale + 'px';
    window.kaleidoscopePage.status.scale = scale * ratio;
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
