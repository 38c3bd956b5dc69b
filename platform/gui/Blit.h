#pragma once
// Whole-pixel compositing without cairo's per-call machinery. A repaint of many controls
// composites a few small finished pieces per look of each control (a pre-rendered plate, a
// text's coverage, an icon frame, a slice put back onto the window): for pieces this small,
// cairo's state, clip and pattern set-up cost more than the pixels. When the context only
// moves by whole pixels onto a plain ARGB image and its clip is made of whole-pixel
// rectangles, these go straight to pixman with the operation cairo itself would run, so the
// pixels are the same; otherwise they return false and the caller draws through cairo.
#include <cairo.h>

#include <cstddef>

#include "platform/gui/Types.h"

namespace DUI::Blit {

// The rectangle src of the ARGB image `image` with its top-left at `at` (user space of cr):
// composited over what is there, or (replace) written as it is, alpha included. Only within
// cr's clip. src must lie within the image. Over also needs cr's operator to be OVER.
bool Image(cairo_t* cr, cairo_surface_t* image, const CRect& src, CPoint at, bool replace = false);

// The colour painted through the A8 coverage `mask` with its top-left at `at`, over what is
// there, as cairo_mask_surface with the colour as source does. Needs cr's operator to be OVER.
bool Mask(cairo_t* cr, ARGB color, cairo_surface_t* mask, CPoint at);

// Whether the direct path can draw on cr at all (whole-pixel moves onto a plain ARGB image,
// a whole-pixel clip): lets a caller prepare pixels only the direct path wants.
bool Applies(cairo_t* cr);

// Switches the direct path off (true) so that everything is drawn through cairo: the pixels
// of both ways are compared by the tests, which also count the calls the direct path took.
void ForceCairo(bool on);
size_t DirectCount();

}  // namespace DUI::Blit
