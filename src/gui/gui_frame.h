#ifndef GUI_GUI_FRAME_H
#define GUI_GUI_FRAME_H

// The base of every window: a title bar of the theme's height above a
// client area that holds the window's components in one container. The
// window manager keeps the window's screen position, asks the window which
// title-bar gadgets it wants, sends it events in window coordinates and
// has it draw itself.

#include "../dataobj/koord3d.h"
#include "../display/scr_coord.h"
#include "../keltypes.h"
#include "components/gui_container.h"

class loadsave_t;
class player_t;
struct event_t;


class gui_frame_t
{
public:
	// Bits of resize_mode.
	enum resize_modes { no_resize = 0, vertical_resize = 1, horizontal_resize = 2, diagonal_resize = 3 };

	// The title is not copied; windows pass a translated text.
	gui_frame_t(const char *name, const player_t *owner = nullptr);

	gui_frame_t(const gui_frame_t &) = delete;
	gui_frame_t &operator=(const gui_frame_t &) = delete;

	// Grows or shrinks the window by delta, never below its minimum size,
	// and moves the drag start by the change that took place.
	virtual void resize(const scr_coord delta);

	// Frees only the container's list: the components are members of the
	// derived window.
	virtual ~gui_frame_t() {}

	// The id under which the window is saved with a game; 0: not saved.
	virtual uint32 get_rdwr_id() { return 0; }
	virtual void rdwr(loadsave_t *) {}
	// A window's size or position in its saved record: two shorts in a
	// "koord" record, as koord::rdwr writes them.
	static void rdwr_koord_record(loadsave_t *file, sint16 &x, sint16 &y);

	// Low 16 bits: the screen colour of the title bar.
	virtual uint32 get_titlecolor() const;

	// Marks the area covered so far, then takes the size raised to the
	// minimum size.
	virtual void set_windowsize(scr_size size);

	// Gadgets of the title bar.
	virtual const char *get_help_filename() const { return nullptr; }
	virtual bool has_min_sizer() const { return false; }
	virtual bool has_next() const { return false; }
	virtual bool has_prev() const { return has_next(); }
	virtual bool has_sticky() const { return true; }
	virtual bool has_title() const { return true; }

	// The map position the window shows (the goto gadget), and whether the
	// view is there already.
	virtual koord3d get_weltpos(bool) { return koord3d::invalid; }
	virtual bool is_weltpos() { return false; }

	// Window coordinates.
	virtual bool is_hit(int x, int y)
	{
		return 0 <= x && x < windowsize.w && 0 <= y && y < windowsize.h;
	}

	virtual bool infowin_event(const event_t *ev);

	// pos: the window's top-left corner on the screen, title bar included.
	virtual void draw(scr_coord pos, scr_size size);

	// Windows that show map positions turn them when the map is rotated.
	virtual void map_rotate90(sint16) {}

	// Whether the window shows this world object (a ground, a map object, a
	// convoy, a stop, a factory, a city, a line, a company): when the object
	// goes, the window manager closes every window that shows it. Every
	// window shows the company whose colour its title bar wears.
	virtual bool shows(const void *thing) const { return thing != nullptr && thing == owner; }
	// The shown object is going: the window lets go of it before it closes
	// (a window whose own handling runs waits a little before it closes).
	virtual void forget_shown() {}
	// Set once the window's object went: the window is neither drawn nor
	// asked anything again before it closes.
	bool is_shown_gone() const { return shown_gone; }
	void set_shown_gone() { shown_gone = true; }

	// The innermost focused component, or null.
	virtual gui_component_t *get_focus() { return container.get_focus(); }

	void add_component(gui_component_t *comp) { container.add_component(comp); }
	void remove_component(gui_component_t *comp) { container.remove_component(comp); }

	const char *get_name() const { return name; }
	void set_name(const char *text) { name = text; }

	scr_size get_windowsize() const { return windowsize; }
	scr_size get_min_windowsize() const { return min_windowsize; }
	void set_min_windowsize(scr_size size) { min_windowsize = size; }

	uint32 get_resizemode() const { return resize_mode; }
	void set_resizemode(uint32 mode) { resize_mode = mode; }

	const player_t *get_owner() const { return owner; }
	void set_owner(const player_t *player) { owner = player; }

	bool is_dirty() const { return dirty; }
	void set_dirty() { dirty = true; }

	bool is_opaque() const { return opaque; }
	// The client area's container (tests walk its components).
	const gui_container_t &get_container() const { return container; }
	// Clears `opaque`: the client area is blended with `colour` at
	// `percent` instead of drawn from the theme's background.
	void set_transparent(uint8 percent, system_color_t colour);

protected:
	// The client area, placed the title bar height below the window's top.
	gui_container_t container;

private:
	const char *name;
	scr_size windowsize;
	scr_size min_windowsize;
	uint32 resize_mode;
	const player_t *owner;
	bool dirty : 1;
	bool opaque : 1;
	bool shown_gone : 1;
	uint8 transparent_percent;
	system_color_t transparent_color;
};

#endif
