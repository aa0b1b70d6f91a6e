#ifndef GUI_COMPONENTS_GUI_FLOWTEXT_H
#define GUI_COMPONENTS_GUI_FLOWTEXT_H

// Long texts in a small tag markup (help pages, scenario texts): parsed once
// into words and style switches, laid out in lines that wrap at the
// component's width and drawn in the theme's text colours. A click on a
// link tells the listeners the link's target text.
//
// The markup: <p> and <br> (opening or closing) end a line; <a href="x">
// links, <h1> headings, <em> emphasis, <i> shadowed text, <st...> strong
// text; <title>...</title> sets the title; &lt; &gt; &#N; are entities.
// Other tags are ignored and nothing is ever rejected.

#include "../../display/scr_coord.h"
#include "../../keltypes.h"
#include "../../tpl/slist_tpl.h"
#include "../../utils/plainstring.h"
#include "action_listener.h"
#include "gui_component.h"


class gui_flowtext_t : public gui_component_t, public gui_action_creator_t
{
public:
	// One word or style switch of the text, in text order.
	struct node_t
	{
		enum kind_t : uint8 {
			word,           // drawn, then one space
			glued_word,     // drawn, no space after it
			line_break,
			link_start,
			link_end,
			heading_start,
			heading_end,
			emphasis_start,
			emphasis_end,
			shadow_start,
			shadow_end,
			strong_start,
			strong_end
		};

		// The word for word nodes, the tag's inner text for the others.
		plainstring text;
		kind_t kind;

		node_t(const char *t, kind_t k) : text(t), kind(k) {}
	};

	// One link, in the order the links close. Both corners describe the
	// last layout (relative to the component): the top-left of its first
	// word's line, and the end of its last word with the bottom of its last
	// line.
	struct hyperlink_t
	{
		scr_coord tl;
		scr_coord br;
		plainstring param;

		explicit hyperlink_t(const char *target) : tl(0, 0), br(0, 0), param(target) {}
	};

	gui_flowtext_t();

	// Replaces the content; null is taken as "(null)". The title changes only
	// when the text has a title tag.
	void set_text(const char *text);

	const char *get_title() const { return title; }

	// The layout at the current width without drawing: (preferred width,
	// height) and (widest line, height).
	scr_size get_preferred_size();
	scr_size get_text_size();

	void draw(scr_coord offset) override;

	// A left click on a link calls the listeners with the link's target
	// (a text pointer, valid during the call). Consumes every event.
	bool infowin_event(const event_t *ev) override;

	const slist_tpl<node_t> &get_nodes() const { return nodes; }
	const slist_tpl<hyperlink_t> &get_links() const { return links; }

private:
	// Lays the text out at offset, drawing when doit; the size with the
	// preferred or the widest width.
	scr_size output(scr_coord offset, bool doit, bool want_preferred);

	void add_node(const char *text, node_t::kind_t kind) { nodes.append(node_t(text, kind)); }

	slist_tpl<node_t> nodes;
	slist_tpl<hyperlink_t> links;
	char title[128];
	bool dirty;
	scr_coord last_offset;
};

#endif
