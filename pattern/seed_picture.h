// The seed picture: a random picture of ellipse nests, boxes and ribbons
// painted into the 93 x 81 seed box at the top-left of the screen.
//
//   DrawSeedPicture(runtime);   // reseeds from the clock, paints, turn angle 0 after
//
// The picture is fixed by the random source's state after the reseed: every
// element makes the same six draws (kind, colour, two points) and then the
// draws of its kind, 11 in all for an ellipse nest, 6 for a box element and 7
// for a ribbon. Elements may reach beyond the box; the screen's edges clip them.
#pragma once

#include "platform/graphics/graphics.h"
#include "platform/runtime.h"
#include "platform/services/random_source.h"

namespace kaleidoscope {

// Reseeds the random source from the clock, fills the seed box (0, 0)-(92, 80)
// with attribute 15, draws 31 elements around its centre (46, 40) and leaves
// the turn angle at 0.
void DrawSeedPicture(Runtime& runtime);

// One element: erases (46, 40), places the pen there and draws an element made
// from the next draws of `random`. The pen ends at the nest's centre, the box's
// second corner or the ribbon's end, in the element's colour.
void DrawSeedElement(Graphics& graphics, RandomSource& random);

// The aspect of an ellipse nest from its two draws, numerator first: their
// quotient in single precision, or +infinity when the denominator is 0.
float EllipseNestAspect(float numerator, float denominator);

}  // namespace kaleidoscope
