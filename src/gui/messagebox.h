#ifndef GUI_MESSAGEBOX_H
#define GUI_MESSAGEBOX_H

// Message boxes: small windows with a text, opened for news, refused
// actions, warnings and fatal errors, usually without identity and often
// timed. With the window stack full, the lowest message box without identity
// makes room for a new window.

#include "../display/kelgraph_images.h"
#include "../keltypes.h"
#include "base_info.h"
#include "components/gui_image.h"
#include "components/gui_world_view.h"


class news_window : public base_infowin_t
{
public:
	// The title is the translation of "Meldung"; the text is translated and
	// copied.
	news_window(const char *text, uint32 titlecolor);

	// The low 16 bits are the title bar's screen colour.
	uint32 get_titlecolor() const override { return titlecolor; }

	const char *get_text() const { return buf.get_str(); }

private:
	uint32 titlecolor;
};


// The box of a fatal error: its text wraps at half the screen's width.
class fatal_news : public news_window
{
public:
	explicit fatal_news(const char *text);
};


// A message box with an image at its top right.
class news_img : public news_window
{
public:
	// With image 0 of the message symbol skin, when there is one.
	explicit news_img(const char *text);
	// With `image` unless it is none.
	news_img(const char *text, image_id image, uint32 titlecolor);

	const gui_image_t &get_image_component() const { return image; }

private:
	void show_image(image_id id);

	gui_image_t image;
};


// A message box with a live view of the tile it is about; its title bar
// shows the position and the goto gadget. Needs a world, and the tile must
// lie on the map.
class news_loc : public news_window
{
public:
	news_loc(const char *text, koord pos, uint32 titlecolor);

	koord3d get_weltpos(bool) override { return view.get_location(); }
	void map_rotate90(sint16 new_ysize) override;

	const location_view_t &get_view() const { return view; }

private:
	location_view_t view;
};

#endif
