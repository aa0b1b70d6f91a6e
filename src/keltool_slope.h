#ifndef KELTOOL_SLOPE_H
#define KELTOOL_SLOPE_H

#include "keltool.h"
#include "dataobj/translator.h"

// Gives one tile an artificial slope chosen by the parameter, or raises or
// lowers the whole tile by one level.
class tool_setslope_t : public tool_t
{
public:
	tool_setslope_t() : tool_t(TOOL_SETSLOPE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Built artifical slopes"); }
};


// Gives a tile back the natural slope of the height grid.
class tool_restoreslope_t : public tool_t
{
public:
	tool_restoreslope_t() : tool_t(TOOL_RESTORESLOPE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Restore natural slope"); }
};

#endif
