#ifndef GUI_COMPONENTS_GUI_WORLD_VIEW_H
#define GUI_COMPONENTS_GUI_WORLD_VIEW_H

// A small live picture of the map inside a window: the tiles around a
// position, drawn unzoomed with the main view's ground and object drawing,
// framed. A left click centres the main view there. Needs a running world.
// Main thread only.

#include "../../dataobj/koord.h"
#include "../../dataobj/koord3d.h"
#include "../../dataobj/rect.h"
#include "../../tpl/vector_tpl.h"
#include "gui_component.h"

class obj_t;

class world_view_t : public gui_world_component_t
{
public:
	// Registers the view and takes the size (which lays out its tiles).
	explicit world_view_t(scr_size size);
	~world_view_t() override;

	bool infowin_event(const event_t *ev) override;
	void set_size(scr_size size) override;

	// The map position shown.
	virtual koord3d get_location() = 0;

	// Every view prepares its tiles again at its next drawing (after the
	// underground view changed).
	static void invalidate_all();

	// The tiles drawn, relative to the shown one, back to front.
	const vector_tpl<koord> &get_offsets() const { return offsets; }
	// Their bounding box (with the shown tile).
	const rect_t &get_relative_area() const { return rel_area; }
	const rect_t &get_prepared_area() const { return prepared_rect; }

protected:
	// For a subclass that lays out its tiles itself.
	world_view_t();

	void calc_offsets(scr_size size, sint16 grid_depth);
	// Draws the view around get_location(), fine-shifted and fronted for
	// the object when one is given.
	void internal_draw(scr_coord offset, const obj_t *obj);

private:
	rect_t prepared_rect;
	rect_t rel_area;
	vector_tpl<koord> offsets;
	sint16 raster;

	static vector_tpl<world_view_t *> view_list;
};


// A view of a fixed tile.
class location_view_t : public world_view_t
{
public:
	location_view_t(koord3d location_, scr_size size) : world_view_t(size), location(location_) {}

	koord3d get_location() override { return location; }
	void set_location(koord3d l) { location = l; }
	void draw(scr_coord offset) override { internal_draw(offset, nullptr); }

private:
	koord3d location;
};


// A view that follows a map object (not owned).
class obj_view_t : public world_view_t
{
public:
	obj_view_t(const obj_t *obj, scr_size size);

	koord3d get_location() override;
	void set_size(scr_size size) override;
	void draw(scr_coord offset) override { internal_draw(offset, obj); }
	void set_obj(const obj_t *o) { obj = o; }

private:
	const obj_t *obj;

	sint16 grid_depth() const;
};

#endif
