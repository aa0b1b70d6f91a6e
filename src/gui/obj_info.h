#ifndef GUI_OBJ_INFO_H
#define GUI_OBJ_INFO_H

// The info windows of one ground and of one map object: the thing's own
// text beside a small view of it, produced anew at every drawing; the
// window resizes itself when the text changed.

#include "base_info.h"
#include "components/gui_world_view.h"

class grund_t;
class obj_t;


class grund_info_t : public base_infowin_t
{
public:
	// The window closes when its ground goes.
	bool shows(const void *thing) const override { return thing == gr || base_infowin_t::shows(thing); }
	void forget_shown() override { gr = nullptr; }

	// The title is the ground's translated name; the owner (title colour) is
	// that of the ground's first object.
	explicit grund_info_t(const grund_t *gr);

	koord3d get_weltpos(bool) override { return view.get_location(); }
	bool is_weltpos() override;
	void draw(scr_coord pos, scr_size size) override;
	// The view's fixed position turns with the map.
	void map_rotate90(sint16 new_ysize) override;

	const location_view_t &get_view() const { return view; }
	const char *get_text() const { return buf.get_str(); }

private:
	const grund_t *gr;
	location_view_t view;

	void follow_first_object();
};


class obj_infowin_t : public base_infowin_t
{
public:
	// The window closes when its object goes.
	bool shows(const void *thing) const override { return thing == obj || base_infowin_t::shows(thing); }
	void forget_shown() override { obj = nullptr; }

	explicit obj_infowin_t(const obj_t *obj);

	koord3d get_weltpos(bool) override { return view.get_location(); }
	bool is_weltpos() override;
	void draw(scr_coord pos, scr_size size) override;

	// Writes the shown object's text.
	virtual void info(cbuffer_t &buf) const;

	const obj_view_t &get_view() const { return view; }
	const char *get_text() const { return buf.get_str(); }

protected:
	const obj_t *get_obj() const { return obj; }

private:
	const obj_t *obj;
	obj_view_t view;
};

#endif
