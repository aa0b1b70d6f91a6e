#ifndef TESTS_SUPPORT_MAP_OBJECTS_H
#define TESTS_SUPPORT_MAP_OBJECTS_H

#include <ostream>
#include <string>
#include <vector>

#include "keldepot.h"
#include "kelobj.h"
#include "dataobj/objlist.h"
#include "display/kelgraph_draw.h"
#include "support/fake_window_services.h"
#include "vehicle/vehicle_base.h"

// Map objects for tests of grounds and object lists: any type id, waytype,
// offsets and images, with a name to tell them apart. Every deletion of a
// map object (of any class) is recorded while a deletion_log_t lives.

class test_obj_t : public obj_t
{
public:
	test_obj_t(typ t, const char *label, waytype_t wt = invalid_wt, sint8 x = 0, sint8 y = 0) :
		obj_t(), kind(t), way(wt), name(label)
	{
		set_xoff(x);
		set_yoff(y);
	}

	typ get_typ() const override { return kind; }
	waytype_t get_waytype() const override { return way; }
	const char *get_name() const override { return name.c_str(); }
	image_id get_image() const override { return images.empty() ? NO_IMAGE : images[0]; }
	image_id get_image(int n) const override { return n < (int)images.size() ? images[n] : NO_IMAGE; }
	image_id get_front_image() const override { return front; }
	image_id get_outline_image() const override { return outline; }
	uint32 get_outline_colour() const override { return outline_colour; }
	bool check_season(bool) override { return keep_in_season; }
	void cleanup(player_t *) override { cleaned_up = true; }

	typ kind;
	waytype_t way;
	std::string name;
	std::vector<image_id> images;
	image_id front = NO_IMAGE;
	image_id outline = NO_IMAGE;
	uint32 outline_colour = 0;
	bool keep_in_season = true;
	bool cleaned_up = false;
};


// A depot (of the class D, such as bahndepot_t) of a given waytype without
// a building of its own.
template<class D> struct bare_depot_t : D
{
	waytype_t wt;
	bare_depot_t(koord3d pos, waytype_t w) : D(pos, nullptr, nullptr), wt(w) {}
	waytype_t get_waytype() const override { return wt; }
};

class test_vehicle_t : public vehicle_base_t
{
public:
	test_vehicle_t(typ t, const char *label, uint8 lane = 2, ribi_t::ribi dir = ribi_t::south) :
		vehicle_base_t(), kind(t), name(label)
	{
		set_disp_lane(lane);
		set_direction(dir);
	}

	typ get_typ() const override { return kind; }
	const char *get_name() const override { return name.c_str(); }
	image_id get_image() const override { return image; }
	bool is_flying() const override { return flying; }
	// Stands still: it is placed and moved by the tests themselves.
	grund_t *hop_check() override { return nullptr; }
	void hop(grund_t *) override {}
	void leave_tile() override
	{
		left_tile = true;
		vehicle_base_t::leave_tile();
	}

	// Moves the object within its tile as a move would.
	void set_steps(sint8 dx, sint8 dy, uint8 steps)
	{
		step_dx = dx;
		step_dy = dy;
		step_in_tile = steps;
	}

	typ kind;
	std::string name;
	image_id image = NO_IMAGE;
	bool flying = false;
	bool left_tile = false;
};


// Records the address of every map object deleted during its lifetime: a
// deleted object asks the window layer to close the windows registered under
// its address.
class deletion_log_t
{
public:
	deletion_log_t();
	deletion_log_t(const deletion_log_t &) = delete;
	deletion_log_t &operator=(const deletion_log_t &) = delete;

	bool deleted(const obj_t *o) const;
	size_t count() const { return addresses.size(); }

private:
	std::vector<const void *> addresses;
	fake_window_services_t windows;
};


// One call of an image drawer.
struct draw_call_t
{
	char kind;  // 'n'ormal, 'c'olour, 'b'lend
	image_id image;
	sint16 x, y;
	sint8 player;
	uint32 colour;
	int daynight;

	bool operator==(const draw_call_t &o) const
	{
		return kind == o.kind && image == o.image && x == o.x && y == o.y && player == o.player && colour == o.colour
			&& daynight == o.daynight;
	}
};

std::ostream &operator<<(std::ostream &os, const draw_call_t &c);

// Replaces the renderer's object image drawers by recorders for its
// lifetime and sets the tile width to 64; restores both afterwards.
class draw_recorder_t
{
public:
	draw_recorder_t();
	~draw_recorder_t();
	draw_recorder_t(const draw_recorder_t &) = delete;
	draw_recorder_t &operator=(const draw_recorder_t &) = delete;

	// Everything drawn so far.
	static std::vector<draw_call_t> calls;
	// Only the image numbers.
	static std::vector<image_id> images();

private:
	display_image_proc saved_normal, saved_color;
	display_blend_proc saved_blend;
	sint16 saved_width;
};

// Deletes the objects a test read into a list of its own (they were never
// placed on the map), last first, and leaves the list empty.
void delete_unplaced(objlist_t &list);

#endif
