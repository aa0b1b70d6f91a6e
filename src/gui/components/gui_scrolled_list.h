#ifndef GUI_COMPONENTS_GUI_SCROLLED_LIST_H
#define GUI_COMPONENTS_GUI_SCROLLED_LIST_H

// A vertical list of selectable items of varying height with its own
// vertical scrollbar. The list owns its items; windows derive their own item
// classes from scrollitem_t. Listeners get the selected index (or -1) as an
// integer whenever the user picks an item with the mouse or moves the
// selection with the up and down keys.

#include "../../keltypes.h"
#include "../../tpl/vector_tpl.h"
#include "action_listener.h"
#include "gui_component.h"
#include "gui_scrollbar.h"


class gui_scrolled_list_t : public gui_component_t, public gui_action_creator_t, public action_listener_t
{
public:
	// The background: the theme's window background (border 1) or its list
	// box tiles (border 2).
	enum type { windowback_skin = 0, listskin = 1 };

	// One line of the list.
	class scrollitem_t
	{
	public:
		virtual ~scrollitem_t() {}
		virtual sint16 get_height() const = 0;
		// Draws the item with its top left at pos; the width drawn.
		virtual sint16 draw(scr_coord pos, sint16 width, bool selected, bool focus) = 0;
		// Positions are relative to the item's top left. True: consumed.
		virtual bool infowin_event(const event_t *) { return false; }
		virtual const char *get_text() const = 0;
		// An invalid item is removed (and deleted) when the list is drawn.
		virtual bool is_valid() const { return true; }
		// The combo box lets the user rename editable items.
		virtual bool is_editable() const { return false; }
		// Sorts items[offset..] by this item's own order; param comes from
		// the caller of gui_scrolled_list_t::sort.
		virtual bool sort(vector_tpl<scrollitem_t *> &items, uint32 offset, void *param) const = 0;
	};

	// A line of text in a colour; the text is not owned.
	class const_text_scrollitem_t : public scrollitem_t
	{
	public:
		const_text_scrollitem_t(const char *t, system_color_t c) : text(t), color(c) {}

		sint16 get_height() const override;
		sint16 draw(scr_coord pos, sint16 width, bool selected, bool focus) override;
		const char *get_text() const override { return text; }
		// Sorts by the byte order of the texts; all items from offset on
		// must be text items.
		bool sort(vector_tpl<scrollitem_t *> &items, uint32 offset, void *param) const override;

		virtual system_color_t get_color() const { return color; }
		virtual void set_color(system_color_t c) { color = c; }
		// A constant text cannot change; derived items may store the text.
		virtual void set_text(const char *) {}

		// Ascending byte order of the texts.
		static bool compare(const scrollitem_t *a, const scrollitem_t *b);

	protected:
		const char *text;
		system_color_t color;
	};

	explicit gui_scrolled_list_t(type t);
	~gui_scrolled_list_t() override;

	// Deletes every item; no selection, scrolled to the top.
	void clear_elements();
	// Appends the item and takes it over.
	void append_element(scrollitem_t *item);
	// Puts the item first and takes it over; the selected item stays
	// selected.
	void insert_element(scrollitem_t *item);

	// Sorts the items from `offset` on by the order of the item at
	// `offset`; the selected item stays selected and is shown.
	void sort(uint32 offset, void *param = nullptr);

	// Selects the item and scrolls it into view when it is not wholly
	// visible; nothing for an index that is not an item's.
	void show_selection(sint32 index);

	sint32 get_selection() const { return selection; }
	// Sets the selection without scrolling and without telling anyone.
	void set_selection(sint32 s) { selection = s; }
	scrollitem_t *get_selected_item() const;

	uint32 get_count() const { return items.get_count(); }
	scrollitem_t *get_element(uint32 i) const { return i < items.get_count() ? items[i] : nullptr; }
	sint32 get_total_height() const { return total_height; }
	sint32 get_scroll_offset() const { return offset; }
	sint32 get_border() const { return border; }

	// The size the list takes for a wish: the items' height within the
	// wish, at least three lines.
	scr_size request_size(scr_size size);

	void set_size(scr_size size) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	// From the scrollbar: the new position.
	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	scrollbar_t &get_scrollbar() { return scrollbar; }

	// Lays out the scrollbar at the right edge for the list's height and
	// the items' height.
	void adjust_scrollbar();

private:
	type list_type;
	sint32 selection;
	sint32 border;
	sint32 offset;
	scrollbar_t scrollbar;
	vector_tpl<scrollitem_t *> items;
	sint32 total_height;
};

#endif
