#ifndef GUI_FACTORYLIST_FRAME_H
#define GUI_FACTORYLIST_FRAME_H

// The list of the world's factories: status, boosts, stocks and production.

#include "components/gui_scrolled_list.h"
#include "world_list_frame.h"

class cbuffer_t;
class fabrik_t;

// One factory of the list.
class factorylist_stats_t : public world_object_item_t<factorylist_stats_t, fabrik_t>
{
public:
	enum sort_mode_t {
		BY_NAME = 0, BY_INPUT, BY_OUTPUT, BY_PRODUCTION, BY_STATUS, BY_POWER, SORT_MODES
	};

	// Shared by every factory list.
	static int sort_mode;
	static bool reverse;
	static sint16 h;

	explicit factorylist_stats_t(fabrik_t *fab);

	sint16 draw(scr_coord pos, sint16 width, bool selected, bool focus) override;
	bool infowin_event(const event_t *ev) override;

	// True when a goes before b under sort_mode and reverse.
	static bool compare(const scrollitem_t *a, const scrollitem_t *b);
	// The key of a factory under a sort mode (0 for the name).
	static sint64 sort_key(const fabrik_t *fab, int mode);
	// The monthly production shown, for the world's month length.
	static sint64 production_shown(const fabrik_t *fab);
	static void row_text(cbuffer_t &buf, const fabrik_t *fab);

	fabrik_t *get_factory() const { return obj; }

private:
	bool view_place(koord3d &pos) const override;
	void open_window() override;
};


class factorylist_frame_t : public world_list_frame_t
{
public:
	static const char *const sort_text[factorylist_stats_t::SORT_MODES];

	factorylist_frame_t();
	~factorylist_frame_t() override {}

	void resize(const scr_coord delta) override;
	const char *get_help_filename() const override { return "factorylist_filter.txt"; }

	// Rebuilds the rows when the world's factories changed since.
	void update_rows() override;

	gui_scrolled_list_t &get_list() { return scrolly; }

private:
	void sort_changed() override { scrolly.sort(0, nullptr); }

	gui_scrolled_list_t scrolly;
	world_list_rows::world_list_snapshot_t shown_factories;
};

#endif
