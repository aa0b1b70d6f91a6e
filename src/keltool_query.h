#ifndef KELTOOL_QUERY_H
#define KELTOOL_QUERY_H

#include "keltool.h"
#include "dataobj/translator.h"

// Opens the information windows of what stands at a position; acts only on
// the local instance.
class tool_query_t : public tool_t
{
public:
	tool_query_t() : tool_t(TOOL_QUERY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Abfrage"); }
};


// Removes what stands at a position, or everything in a rectangle.
class tool_remover_t : public two_click_tool_t
{
public:
	tool_remover_t() : two_click_tool_t(TOOL_REMOVER | GENERAL_TOOL) { one_click_mode = true; }
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Abriss"); }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }
};

#endif
