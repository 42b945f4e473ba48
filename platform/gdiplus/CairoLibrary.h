// cairo, opened on first use: a process that only reads documents and their text never maps it,
// nor pixman, X11 and the rest that it brings in.
#pragma once

#include <cairo.h>

#include <stdexcept>

#include "platform/SharedLibrary.h"

namespace vx::gdip {

#define VX_CAIRO_FUNCTIONS(X) \
  X(cairo_clip) X(cairo_clip_extents) X(cairo_close_path) X(cairo_create) X(cairo_curve_to) \
  X(cairo_destroy) X(cairo_fill) X(cairo_format_stride_for_width) X(cairo_get_target) \
  X(cairo_identity_matrix) X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) \
  X(cairo_image_surface_get_data) X(cairo_image_surface_get_format) \
  X(cairo_image_surface_get_height) X(cairo_image_surface_get_stride) \
  X(cairo_image_surface_get_width) X(cairo_line_to) X(cairo_mask_surface) X(cairo_move_to) \
  X(cairo_new_path) X(cairo_paint) X(cairo_paint_with_alpha) X(cairo_pattern_add_color_stop_rgba) \
  X(cairo_pattern_create_for_surface) X(cairo_pattern_create_linear) X(cairo_pattern_create_rgba) \
  X(cairo_pattern_destroy) X(cairo_pattern_set_extend) X(cairo_pattern_set_filter) \
  X(cairo_pattern_set_matrix) X(cairo_pattern_status) X(cairo_recording_surface_create) \
  X(cairo_recording_surface_ink_extents) X(cairo_rectangle) X(cairo_reset_clip) X(cairo_restore) \
  X(cairo_save) X(cairo_set_antialias) X(cairo_set_dash) X(cairo_set_fill_rule) \
  X(cairo_set_line_cap) X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_matrix) \
  X(cairo_set_miter_limit) X(cairo_set_operator) X(cairo_set_source) X(cairo_set_source_rgb) \
  X(cairo_set_source_rgba) X(cairo_set_source_surface) X(cairo_status) X(cairo_stroke) \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) \
  X(cairo_surface_get_device_offset) X(cairo_surface_get_type) X(cairo_surface_mark_dirty) \
  X(cairo_surface_mark_dirty_rectangle) X(cairo_surface_reference) \
  X(cairo_surface_set_device_offset) X(cairo_surface_status)

struct TCairoFunctions {
  VX_CAIRO_FUNCTIONS(VX_FUNCTION_MEMBER)
};

// libcairo, or nullptr when it cannot be opened.
const TCairoFunctions* CairoFunctions();

// Raised where drawing needs cairo and it cannot be opened; the exports turn it into a failure.
struct CairoUnavailable : std::runtime_error {
  CairoUnavailable();
};

// cairo for a caller about to draw; throws CairoUnavailable when it cannot be opened. Anything
// holding a cairo object got it through here, so releasing it never throws.
const TCairoFunctions& Cairo();

}  // namespace vx::gdip
