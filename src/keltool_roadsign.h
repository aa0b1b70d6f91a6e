#ifndef KELTOOL_ROADSIGN_H
#define KELTOOL_ROADSIGN_H

#include "keltool.h"
#include "dataobj/translator.h"

class roadsign_desc_t;

// Places or turns road signs and signals; a drag places signals along a
// route at a spacing.
class tool_build_roadsign_t : public two_click_tool_t
{
public:
	// Options of the signal window, per company.
	struct signal_info
	{
		uint8 spacing = 2;
		bool remove_intermediate = true;
		bool replace_other = true;
	};

	tool_build_roadsign_t() : two_click_tool_t(TOOL_BUILD_ROADSIGN | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

	const roadsign_desc_t *desc = nullptr;
	signal_info signal[MAX_PLAYER_COUNT];
	signal_info current;
	// Per marked tile: 0 removes the sign there, else its direction bits.
	vector_tpl<uint8> directions;
};


// Turns a building into its next layout.
class tool_rotate_building_t : public tool_t
{
public:
	tool_rotate_building_t() : tool_t(TOOL_ROTATE_BUILDING | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Rotate Building"); }
};

#endif
