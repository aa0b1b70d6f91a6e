#ifndef KELTOOL_QUERY_H
#define KELTOOL_QUERY_H

// The query and remove tools. The query acts on this machine only; a
// removal is sent to every machine.

#include <functional>

#include "keltool.h"
#include "dataobj/translator.h"

class grund_t;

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
	// Opens the windows of the stop, the label and the objects of the
	// ground at pos and the ground's own; with "one window per click" only
	// the first that opens. Always null.
	const char *work(player_t *player, koord3d pos) override;
};


// Removes what stands at a position, or everything in a rectangle.
class tool_remover_t : public two_click_tool_t
{
public:
	tool_remover_t() : two_click_tool_t(TOOL_REMOVER | GENERAL_TOOL) { one_click_mode = true; }
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Abriss"); }
	// Shown only while the pakset has trees, like the tree tools.
	image_id get_icon(player_t *player) const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;

	// Removes the topmost removable thing at pos (or, by the parameter, one
	// kind of object) and redraws the neighbours; the refusal, or null.
	const char *process(player_t *player, koord3d pos);
	// Every tile between both corners that lies on the map, x in the outer
	// loop, from the start towards the end.
	static void for_rectangle(const koord3d &start, const koord3d &end, const std::function<void(koord)> &visit);

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return POS_VALID_ENDPOINT; }

private:
	// One removal step; false with the reason in msg when nothing went.
	bool tool_remover_intern(player_t *player, koord3d pos, uint8 type, const char *&msg);
	// The ground of a rectangle tile: the surface when the start lies on
	// the surface, else the ground at the start's height; null when none.
	static grund_t *rectangle_ground(const koord3d &start, koord k);
};

#endif
