#ifndef DISPLAY_KELGRAPH_IMAGES_H
#define DISPLAY_KELGRAPH_IMAGES_H

// The image registry of the renderer: every pak and skin image gets a number
// and a display record. The record keeps the image's data at the current
// zoom step and one recoloured copy per company slot, both recomputed
// lazily: the scaled data after a zoom change, the copies after a rescale,
// a change of company colours or of the night level.
//
// Run-length data (the format of pak images, see image_t in
// descriptor/image.h, which registers through register_image_data) is
// validated once, at registration, and
// only valid images get a number. Every walk of registered data (rescaling,
// recolouring, drawing) may rely on this:
// - each of the h rows ends with a clear word 0 after a run, and all rows
//   lie within the image's data length;
// - the clear counts and runs of a row that carry pixels lie within the
//   image's width (w >= 0);
// - pixels of normal runs are 0x0000-0x801F;
// - an alpha run holds either only words 0x0000-0x801F (it is drawn as a
//   normal run) or only translucent words 0x8020-0xFFE0;
// - offsets and sizes lie within +-16383, so that every zoom step's
//   geometry fits into sint16.
// The rescaler writes data of the same form.

#include "../keltypes.h"

struct translucent_form_t;

// Bits of display_image_t::flags.
enum : uint8 {
	IMG_FLAG_COMPANY_COLORS = 1,  // holds pixels 0x8000-0x800F
	IMG_FLAG_ALPHA          = 2,  // holds alpha runs
	IMG_FLAG_ZOOMABLE       = 4,  // follows the map's zoom
	IMG_FLAG_REZOOM         = 8   // the scaled data must be recomputed
};

// The display record of one registered image.
struct display_image_t
{
	// The recoloured copy per company slot, `len` words each; allocated on
	// first use. Slot 0 serves images without company colours and images
	// drawn for no particular company.
	uint16 *player_data[MAX_PLAYER_COUNT];
	// The data at the current zoom step when it differs from the base data;
	// null at 1:1 and for images that do not follow the zoom.
	uint16 *zoom_data;
	// For images with alpha runs: the mixing form of the copies
	// (kelgraph_translucent.h), made with the first recolouring after a
	// rescaling, its colours with each; null before the first.
	translucent_form_t *translucent;
	// The unscaled data; it belongs to the registering image.
	const uint16 *base_data;
	// Words of the current data (zoomed or base); the size of each copy.
	uint32 len;
	// Offset and size at the current zoom step.
	sint16 x, y, w, h;
	sint16 base_x, base_y, base_w, base_h;
	// Bit p set: the copy of slot p must be recoloured.
	uint16 recode_mask;
	uint8 flags;
};

// The registry: `anz_images` records in use of `alloc_images` allocated.
// Written only by the renderer.
extern display_image_t *images;
extern image_id anz_images;
extern image_id alloc_images;

// Tile width of the pakset in pixels (16 until the pakset says otherwise),
// and the tile width on screen at the current zoom step.
extern sint16 base_tile_raster_width;
extern sint16 tile_raster_width;

// Number of zoom steps; step 3 is 1:1.
const int ZOOM_STEPS = 10;

// Gives valid run-length data (len words; offset, size and whether it
// follows the zoom) the next number and a display record, and returns the
// number. The record points at the data, which must stay in place as long as
// the number is registered. Data without words or rows, or data that breaks
// the format, gets NO_IMAGE and a warning.
image_id register_image_data(const uint16 *data, uint32 len, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable);

// Frees the records n and above (never their base data); n becomes the
// image count.
void display_free_all_images_above(image_id n);

image_id get_image_count();

// Offset and size at the current zoom; outputs untouched for unregistered
// numbers.
void display_get_image_offset(image_id image, sint16 *xoff, sint16 *yoff, sint16 *xw, sint16 *yw);
// The unscaled offset and size.
void display_get_base_image_offset(image_id image, sint16 *xoff, sint16 *yoff, sint16 *xw, sint16 *yw);

// Sets the pakset's tile width; the previous one is returned. Images are
// not touched.
sint16 display_set_base_raster_width(sint16 new_raster);

// One zoom step larger or smaller. False at the end of the steps; true but
// unchanged when the tile width would shrink to 4 pixels or less.
bool zoom_factor_up();
bool zoom_factor_down();
// Sets a step directly; ignored for tile widths below 5 and unknown steps.
void set_zoom_factor(int step);

// Rescales one image to the zoom step whose scaled width best fits the
// width, and keeps it at that scale.
void display_fit_img_to_width(image_id image, sint16 width);

// Recomputes an image's current data when a zoom change made it stale.
// Safe from several drawing threads at once.
void rezoom_img(image_id image);

// Recolours the copy of a company slot (outside 0-15: slot 0) when it is
// stale, with its mixing form. Safe from several drawing threads at once.
void recode_img(image_id image, sint8 player);

// The mixing form of an image when it holds current colours of a slot's
// copy (0-15); null when the copy is drawn by runs: the image has no
// translucent pixels, or the translucent tables changed since the copy was
// made.
const translucent_form_t *translucent_form(const display_image_t &img, sint8 slot);

// The recolouring loop for `rows` rows of the source into the target, one
// per screen format: normal runs become screen colours of the night map,
// translucent company shades become the colour codes of their screen
// colours. The renderer's start-up points recode_img_src_target at the
// member of the screen's format.
typedef void (*recode_img_src_target_fn)(sint16 rows, const uint16 *src, uint16 *target);
extern recode_img_src_target_fn recode_img_src_target;
void recode_img_src_target_15(sint16 rows, const uint16 *src, uint16 *target);
void recode_img_src_target_16(sint16 rows, const uint16 *src, uint16 *target);

// Every image's copies become stale (after a change of the night level or
// of company colours).
void display_invalidate_recoded_images();

// Frees the records and the table and every rescaler work area; the
// renderer's shutdown calls it.
void display_free_image_registry();

#endif
