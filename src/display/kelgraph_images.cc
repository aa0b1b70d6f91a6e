// The renderer's image registry: registering and checking image data, the
// zoom steps, and the rescaled and recoloured copies of each image.

#include "kelgraph_images.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kelgraph.h"
#include "kelgraph_rezoom.h"
#include "kelgraph_translucent.h"
#include "../dataobj/environment.h"
#include "../kelmem.h"
#include "../utils/log.h"

// Keeps a growing table of image records and derives two things from each record's base data: the
// data at the current zoom and one recoloured copy per company slot. Registration checks the
// run-length rows once, so that later walks run unchecked. A zoom change only marks records stale;
// rezoom_img rebuilds the scaled data and marks the copies stale, and recode_img rebuilds a copy
// from that data, so rezoom_img has to come first. Both test a bit, take a lock, test again and
// clear the bit last.
display_image_t *images = nullptr;
image_id anz_images = 0;
image_id alloc_images = 0;

sint16 base_tile_raster_width = 16;
sint16 tile_raster_width = 16;

recode_img_src_target_fn recode_img_src_target = recode_img_src_target_16;

namespace {

// The zoom steps as fractions, from 200 % down to 12.5 %; step 3 is 1:1.
constexpr int zoom_num[ZOOM_STEPS] = { 2, 3, 4, 1, 3, 5, 1, 3, 1, 1 };
constexpr int zoom_den[ZOOM_STEPS] = { 1, 2, 3, 1, 4, 8, 2, 8, 4, 8 };

constexpr bool zoom_table_is_sound()
{
	// The rescaler knows the box filter for these denominators and the
	// smoothed doubling for 2/1 only.
	for(int i = 0; i < ZOOM_STEPS; i++) {
		const int d = zoom_den[i];
		if(d != 1 && d != 2 && d != 3 && d != 4 && d != 8) {
			return false;
		}
		if(d == 1 && zoom_num[i] != 2 && i != 3) {
			return false;
		}
	}
	return zoom_num[3] == 1 && zoom_den[3] == 1;
}
static_assert(zoom_table_is_sound());

// At this step rezoom_img bypasses the rescaler and uses the base data directly.
const int UNZOOMED_STEP = 3;
int zoom_factor = UNZOOMED_STEP;

// Offsets and sizes beyond this would leave sint16 at 200 %.
const int MAX_IMAGE_EXTENT = 16383;

// A translucent word is 0x8020 + code * 31 + level, level 0-30. Codes 0-30 are fixed, with the
// company shades in 0-15; codes from 31 on are 31 plus a 10-bit colour code. The highest, (1023 +
// 31) * 31 + 30 = 32704, gives 0xFFE0.
const uint16 FIRST_ALPHA_WORD = 0x8020;
const uint16 LAST_ALPHA_WORD = 0xFFE0;

// One work set per drawing-thread slot; image n uses set n mod the number
// of drawing threads.
const int REZOOM_SETS = 12;
// The mutex guards the buffers and also the records of all images that map to this set.
struct rezoom_set_t
{
	std::mutex rezoom_img_mutex;
	rezoom_buffers_t buffers;
};
rezoom_set_t rezoom_sets[REZOOM_SETS];

// One lock for all images: the recolouring loop gets no slot number but reads the shared
// rgbmap_day_night, so two slots must not be recoloured at the same time.
std::mutex recode_img_mutex;


// Drawing threads test these bits before they take a lock; the thread that
// finishes the work publishes it with the release of the bit.
uint8 load_flags(display_image_t &img)
{
	return std::atomic_ref<uint8>(img.flags).load(std::memory_order_acquire);
}


void clear_flags(display_image_t &img, uint8 bits)
{
	std::atomic_ref<uint8>(img.flags).fetch_and((uint8)~bits, std::memory_order_release);
}


uint16 load_recode_mask(display_image_t &img)
{
	return std::atomic_ref<uint16>(img.recode_mask).load(std::memory_order_acquire);
}


void set_recode_mask(display_image_t &img, uint16 mask)
{
	std::atomic_ref<uint16>(img.recode_mask).store(mask, std::memory_order_release);
}


void clear_recode_bit(display_image_t &img, uint16 bit)
{
	std::atomic_ref<uint16>(img.recode_mask).fetch_and((uint16)~bit, std::memory_order_release);
}


// Leaves the base data alone, as the record does not own it. The pointers are nulled because
// recode_img allocates a copy only where it finds null.
void free_derived_data(display_image_t &img)
{
	guarded_free(img.zoom_data);
	img.zoom_data = nullptr;
	for(uint16 *&copy : img.player_data) {
		guarded_free(copy);
		copy = nullptr;
	}
	delete img.translucent;
	img.translucent = nullptr;
}


bool in_extent(int v)
{
	return v >= -MAX_IMAGE_EXTENT && v <= MAX_IMAGE_EXTENT;
}


// Checks the rows of an image against the format, so that later walks need
// no checks. Null when the data is sound, else what is wrong; `flags` gets
// the content bits.
const char *check_image_data(const uint16 *data, uint32 len, int w, int h, uint8 &flags)
{
	if(w < 0 || h < 0 || w > MAX_IMAGE_EXTENT || h > MAX_IMAGE_EXTENT) {
		return "size out of range";
	}
	uint32 i = 0;
	for(int r = 0; r < h; r++) {
		if(i >= len) {
			return "rows beyond the data";
		}
		// Wide enough for any sum of clear counts of a row.
		sint64 x = data[i++] & 0x7FFF;
		// A row is a clear count, then run word, pixels and clear count repeated until a clear
		// word is 0. In an image 4 wide, the words 1, 2, p, p, 0 put x at 1, end the run at 3 and
		// close the row.
		for(;;) {
			if(i >= len) {
				return "row beyond the data";
			}
			const uint16 run = data[i++];
			const uint32 n = run & 0x7FFF;
			// Compared with the words left, which cannot underflow because i never exceeds len
			// here.
			if(n > len - i) {
				return "run beyond the data";
			}
			// Empty runs are exempt, so a row may end with a clear count that reaches past the
			// width.
			if(n > 0 && x + n > w) {
				return "run beyond the image width";
			}
			const uint16 *pixel = data + i;
			if(run & 0x8000) {
				flags |= IMG_FLAG_ALPHA;
				// An alpha run is drawn as a normal run when it starts with a
				// normal pixel; otherwise every pixel is translucent.
				const bool translucent = n > 0 && pixel[0] >= FIRST_ALPHA_WORD;
				for(uint32 k = 0; k < n; k++) {
					const uint16 v = pixel[k];
					// The first pixel decides for the whole run: 0x8020 followed by 0x001F is
					// rejected, and so is 0x001F followed by 0x8020.
					if(translucent ? (v < FIRST_ALPHA_WORD || v > LAST_ALPHA_WORD) : v >= FIRST_ALPHA_WORD) {
						return "mixed or unknown pixels in an alpha run";
					}
				}
			}
			else {
				for(uint32 k = 0; k < n; k++) {
					if(pixel[k] >= FIRST_ALPHA_WORD) {
						return "translucent pixel in a normal run";
					}
				}
			}
			for(uint32 k = 0; k < n; k++) {
				if(pixel[k] >= 0x8000 && pixel[k] <= 0x800F) {
					flags |= IMG_FLAG_COMPANY_COLORS;
				}
			}
			i += n;
			x += n;
			if(i >= len) {
				return "row beyond the data";
			}
			const uint16 clear = data[i++];
			// The whole word is tested, not the masked count: 0x8000 clears nothing but does not
			// end the row. recode_rows uses the same test and so stays in step.
			if(clear == 0) {
				break;
			}
			x += clear & 0x7FFF;
		}
	}
	return nullptr;
}


sint16 tile_width_at(int step)
{
	// Multiplies before dividing to lose no more than the final fraction: a base width of 64 at
	// step 5 (5/8) gives 40.
	return (sint16)(base_tile_raster_width * zoom_num[step] / zoom_den[step]);
}


// Changes the flags without atomics or a lock, so no drawing thread may be at work. The rescaling
// itself waits until rezoom_img is called for an image.
void apply_zoom_factor(int step)
{
	zoom_factor = step;
	tile_raster_width = tile_width_at(step);
	fprintf(stderr, "set_zoom_factor() : set %d (%i/%i)\n", step, zoom_num[step], zoom_den[step]);
	for(image_id n = 0; n < anz_images; n++) {
		display_image_t &img = images[n];
		if((img.flags & IMG_FLAG_ZOOMABLE) && img.base_h > 0) {
			img.flags |= IMG_FLAG_REZOOM;
		}
	}
}


// The candidate step when zooming one step: refused (true, unchanged) when
// the tiles would become 4 pixels wide or less.
bool try_zoom_step(int step)
{
	// With a base width of 16, step 7 (3/8) gives 6 and is taken; step 8 (1/4) gives 4 and is
	// refused.
	if(tile_width_at(step) > 4) {
		apply_zoom_factor(step);
	}
	return true;
}


int rezoom_set_count()
{
	// The lower bound keeps the modulo in rezoom_img from dividing by zero. The count must stay
	// the same while threads draw, or one image could be guarded by two different mutexes.
	return std::clamp<int>(env_t::num_threads, 1, REZOOM_SETS);
}


sint16 clamp16(int v)
{
	return (sint16)std::clamp(v, -32768, 32767);
}


// Packs the top 3 bits of red, 4 of green and 3 of blue into a code of 0-1023. In the 5-6-5 layout
// pure red, 0xF800, becomes 7 << 7 = 896.
template<bool RGB555> uint16 colour_code(system_color_t c)
{
	if(RGB555) {
		return (uint16)((((c >> 12) & 7) << 7) | (((c >> 6) & 15) << 3) | ((c >> 2) & 7));
	}
	return (uint16)((((c >> 13) & 7) << 7) | (((c >> 7) & 15) << 3) | ((c >> 2) & 7));
}


// Writes exactly as many words as it reads and copies counts and clear words unchanged, so the
// target needs the length of the source and can be walked the same way.
template<bool RGB555> void recode_rows(sint16 rows, const uint16 *src, uint16 *target)
{
	const system_color_t *map = rgbmap_day_night;
	for(int r = 0; r < rows; r++) {
		*target++ = *src++;
		for(;;) {
			const uint16 run = *target++ = *src++;
			const int n = run & 0x7FFF;
			if(run & 0x8000) {
				for(int i = 0; i < n; i++) {
					const uint16 v = *src++;
					// The company shades (colours 0-15) take the colour code
					// of their screen colour; the others keep their words.
					if(v >= FIRST_ALPHA_WORD && v < FIRST_ALPHA_WORD + 16 * 31) {
						// For shade 2 at level 5, t is 67, which splits into 67 / 31 = 2 and 67 %
						// 31 = 5. If the shade's code is 896, the new word is 0x8020 + 927 * 31 +
						// 5 = 0xF066: same level, fixed colour.
						const int t = v - FIRST_ALPHA_WORD;
						const int code = colour_code<RGB555>(map[0x8000 + t / 31]);
						*target++ = (uint16)(FIRST_ALPHA_WORD + (code + 31) * 31 + t % 31);
					}
					else {
						*target++ = v;
					}
				}
			}
			else {
				// Registration limits these pixels to 0x801F, so the map is indexed without a
				// check.
				for(int i = 0; i < n; i++) {
					*target++ = map[*src++];
				}
			}
			const uint16 clear = *target++ = *src++;
			if(clear == 0) {
				break;
			}
		}
	}
}

} // namespace


void recode_img_src_target_15(sint16 rows, const uint16 *src, uint16 *target)
{
	recode_rows<true>(rows, src, target);
}


void recode_img_src_target_16(sint16 rows, const uint16 *src, uint16 *target)
{
	recode_rows<false>(rows, src, target);
}


image_id register_image_data(const uint16 *data, uint32 len, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable)
{
	// Zero rows would pass check_image_data, whose row loop would not run, so they are turned away
	// here.
	if(len == 0 || h == 0) {
		fprintf(stderr, "Warning: ignoring image %d because of missing data\n", (int)anz_images);
		return NO_IMAGE;
	}
	uint8 content = 0;
	const char *fault = nullptr;
	if(!in_extent(x) || !in_extent(y)) {
		fault = "offset out of range";
	}
	else {
		fault = check_image_data(data, len, w, h, content);
	}
	if(fault) {
		dbg->warning("register_image()", "ignoring image %u: %s", anz_images, fault);
		return NO_IMAGE;
	}

	if(anz_images == alloc_images) {
		const image_id new_size = alloc_images == 0 ? 510 : anz_images + 512;
		// A size that wrapped round the range of image_id comes out no larger than the count.
		if(new_size <= anz_images) {
			dbg->fatal("register_image", "*** Out of images (more than %li!) ***", (long)anz_images);
		}
		// The table may move, so references to records do not survive a registration.
		images = static_cast<display_image_t *>(xrealloc(images, (size_t)new_size * sizeof(display_image_t)));
		alloc_images = new_size;
	}

	const image_id n = anz_images++;

	// The memory is uninitialised: every field of the record has to be set below, including any
	// added later.
	display_image_t &img = images[n];
	img.x = img.base_x = x;
	img.y = img.base_y = y;
	img.w = img.base_w = w;
	img.h = img.base_h = h;
	// Starts out stale, so the first rezoom_img brings the image to whatever zoom is then in
	// force.
	img.flags = (uint8)(IMG_FLAG_REZOOM | (zoomable ? IMG_FLAG_ZOOMABLE : 0) | content);
	img.recode_mask = 0xFFFF;
	for(uint16 *&copy : img.player_data) {
		copy = nullptr;
	}
	img.zoom_data = nullptr;
	img.translucent = nullptr;
	img.len = len;
	img.base_data = data;
	return n;
}


void display_free_all_images_above(image_id n)
{
	while(anz_images > n) {
		anz_images--;
		free_derived_data(images[anz_images]);
	}
}


image_id get_image_count()
{
	return anz_images;
}


void display_get_image_offset(image_id image, sint16 *xoff, sint16 *yoff, sint16 *xw, sint16 *yw)
{
	// While a rescaling is pending these are still the values of the previous scale; rezoom_img
	// brings them up to date.
	if(image < anz_images) {
		const display_image_t &img = images[image];
		*xoff = img.x;
		*yoff = img.y;
		*xw = img.w;
		*yw = img.h;
	}
}


void display_get_base_image_offset(image_id image, sint16 *xoff, sint16 *yoff, sint16 *xw, sint16 *yw)
{
	if(image < anz_images) {
		const display_image_t &img = images[image];
		*xoff = img.base_x;
		*yoff = img.base_y;
		*xw = img.base_w;
		*yw = img.base_h;
	}
}


sint16 display_set_base_raster_width(sint16 new_raster)
{
	const sint16 old = base_tile_raster_width;
	base_tile_raster_width = new_raster;
	tile_raster_width = tile_width_at(zoom_factor);
	return old;
}


bool zoom_factor_up()
{
	if(zoom_factor <= 0) {
		return false;
	}
	// Lower steps are larger scales, so enlarging subtracts one.
	return try_zoom_step(zoom_factor - 1);
}


bool zoom_factor_down()
{
	if(zoom_factor >= ZOOM_STEPS - 1) {
		return false;
	}
	return try_zoom_step(zoom_factor + 1);
}


void set_zoom_factor(int step)
{
	if(step < 0 || step >= ZOOM_STEPS || tile_width_at(step) < 5) {
		return;
	}
	apply_zoom_factor(step);
}


void display_fit_img_to_width(image_id image, sint16 width)
{
	if(image >= anz_images) {
		return;
	}
	display_image_t &img = images[image];
	if(img.base_h < 1 || img.w == width) {
		return;
	}
	int step = 0;
	// Steps run from large to small, so the first width that fits is the largest. For base width
	// 128 and a limit of 70 the widths are 256, 192, 170, 128, 96, 80, 64, which selects step 6.
	while(step < ZOOM_STEPS && img.base_w * zoom_num[step] / zoom_den[step] > width) {
		step++;
	}
	if(step == ZOOM_STEPS) {
		return;
	}
	const uint8 zoomable = img.flags & IMG_FLAG_ZOOMABLE;
	// Without the zoomable bit rezoom_img would take the base data. The image's own setting is
	// restored afterwards, so one that follows the zoom keeps this scale only until the next zoom
	// change.
	img.flags |= IMG_FLAG_ZOOMABLE | IMG_FLAG_REZOOM;
	const int saved = zoom_factor;
	// rezoom_img reads the step from this global, so no other thread may rescale images until it
	// is restored.
	zoom_factor = step;
	rezoom_img(image);
	zoom_factor = saved;
	img.flags = (uint8)((img.flags & ~IMG_FLAG_ZOOMABLE) | zoomable);
}


void rezoom_img(image_id image)
{
	if(image >= anz_images) {
		return;
	}
	display_image_t &img = images[image];
	if(img.base_h <= 0 || !(load_flags(img) & IMG_FLAG_REZOOM)) {
		return;
	}
	rezoom_set_t &set = rezoom_sets[image % rezoom_set_count()];
	std::lock_guard<std::mutex> lock(set.rezoom_img_mutex);
	if(!(img.flags & IMG_FLAG_REZOOM)) {
		return;  // another thread was first
	}

	// The old copies were sized for the old data. Marking them stale and freeing them makes
	// recode_img allocate new ones with the new length.
	set_recode_mask(img, 0xFFFF);
	free_derived_data(img);

	if(zoom_factor == UNZOOMED_STEP || !(img.flags & IMG_FLAG_ZOOMABLE)) {
		img.x = img.base_x;
		img.y = img.base_y;
		img.w = img.base_w;
		img.h = img.base_h;
		// The registered length may include words after the last row; from here on only the rows
		// count.
		img.len = rle_data_length(img.base_data, img.base_h);
	}
	else {
		const rezoom_result_t res = rezoom_rle(img.base_data, img.base_x, img.base_y, img.base_w, img.base_h,
		                                       zoom_num[zoom_factor], zoom_den[zoom_factor], set.buffers);
		img.x = res.x;
		img.y = res.y;
		img.w = res.w;
		img.h = res.h;
		if(res.h > 0) {
			img.len = res.len;
			img.zoom_data = xmalloc_array<uint16>(res.len);
			// The work buffer serves the next image of this set, so the result moves to memory of
			// its own.
			memcpy(img.zoom_data, set.buffers.encoded.data(), (size_t)res.len * sizeof(uint16));
		}
		else {
			// Scaled to nothing: the current data is the base data again,
			// of which no row is drawn.
			img.len = rle_data_length(img.base_data, img.base_h);
		}
	}
	// Comes last: a thread that sees the bit clear skips the lock and relies on the finished
	// geometry and data.
	clear_flags(img, IMG_FLAG_REZOOM);
}


void recode_img(image_id image, sint8 player)
{
	if(image >= anz_images) {
		return;
	}
	const sint8 slot = (player >= 0 && player < MAX_PLAYER_COUNT) ? player : 0;
	const uint16 bit = (uint16)(1u << slot);
	display_image_t &img = images[image];
	if(!(load_recode_mask(img) & bit)) {
		return;
	}
	std::lock_guard<std::mutex> lock(recode_img_mutex);
	if(!(img.recode_mask & bit)) {
		return;
	}
	const uint16 *source = img.zoom_data ? img.zoom_data : img.base_data;
	// After a mere colour change the old buffer still has the right length and is overwritten in
	// place.
	if(img.player_data[slot] == nullptr) {
		img.player_data[slot] = xmalloc_array<uint16>(img.len);
	}
	// Has to precede the loop, which finds the company's colours only through the shared map.
	activate_player_color(slot, true);
	recode_img_src_target(img.h, source, img.player_data[slot]);
	if(load_flags(img) & IMG_FLAG_ALPHA) {
		if(img.translucent == nullptr) {
			// published by the release of the recode bit, as the copy is
			std::atomic_ref<translucent_form_t *>(img.translucent)
			    .store(new translucent_form_t, std::memory_order_release);
		}
		translucent_form_t &form = *img.translucent;
		// The layout depends on the rows alone and is shared by all slots, so it is made once per
		// rescaling; only the colours are made per slot.
		if(!form.laid_out) {
			lay_out_translucent_form(form, source, img.h);
		}
		colour_translucent_form(form, slot, img.player_data[slot]);
	}
	clear_recode_bit(img, bit);
}


const translucent_form_t *translucent_form(const display_image_t &img, sint8 slot)
{
	// atomic_ref needs a non-const object; the field is only read.
	translucent_form_t *&field = const_cast<translucent_form_t *&>(img.translucent);
	const translucent_form_t *form = std::atomic_ref<translucent_form_t *>(field).load(std::memory_order_acquire);
	if(form == nullptr || slot < 0 || slot >= MAX_PLAYER_COUNT) {
		return nullptr;
	}
	const uint32 generation = form->slot[slot].generation;
	return generation != 0 && generation == transparent_map_generation ? form : nullptr;
}


void display_invalidate_recoded_images()
{
	for(image_id n = 0; n < anz_images; n++) {
		// The buffers stay allocated for reuse. These are plain stores, so no drawing thread may
		// be running.
		images[n].recode_mask = 0xFFFF;
	}
}


void display_free_image_registry()
{
	// The records go first, since their derived data can be reached only through the table.
	display_free_all_images_above(0);
	guarded_free(images);
	images = nullptr;
	alloc_images = 0;
	for(rezoom_set_t &set : rezoom_sets) {
		std::lock_guard<std::mutex> lock(set.rezoom_img_mutex);
		set.buffers = rezoom_buffers_t();
	}
}


void display_mark_img_dirty(image_id image, sint16 x, sint16 y)
{
	if(image >= anz_images) {
		return;
	}
	const display_image_t &img = images[image];
	// Added as int and then clamped: 32000 + 1000 becomes 32767, where a plain cast to sint16
	// would give -32536, at the opposite side.
	const int x1 = x + img.x;
	const int y1 = y + img.y;
	mark_rect_dirty_wc(clamp16(x1), clamp16(y1), clamp16(x1 + img.w - 1), clamp16(y1 + img.h - 1));
}
