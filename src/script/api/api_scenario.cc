// The text and number helpers of every script, and the scenario's rules,
// rule listing and text files.

#include "api.h"

#include <cmath>
#include <cstdio>

#include "../api_class.h"
#include "../api_function.h"
#include "../../dataobj/koord.h"
#include "../../dataobj/koord3d.h"
#include "../../dataobj/scenario.h"
#include "../../dataobj/translator.h"
#include "../../kelworld.h"
#include "../../utils/kelstring.h"

namespace script_api {

// The scenario functions act on the world's scenario, whatever receiver
// the script calls them on.
template<> struct param<scenario_t *> {
	// Neither argument is read: the receiver only has to pass the type mask, and the scenario is
	// looked up anew on each call. Without a world the result is null.
	static scenario_t *get(HSQUIRRELVM, SQInteger)
	{
		return karte_t::world ? karte_t::world->get_scenario() : nullptr;
	}
	// Table, instance or class: a function called outside any class gets a table as its receiver,
	// while rules.clear() gets the class "rules" itself.
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return ""; }
};

} // namespace script_api

namespace {

using namespace script_api;

// The most decimals a script may ask for.
const int MAX_PRECISION = 10;

const char *translate(const char *text)
{
	return translator::translate(text);
}

// Handles the values without digits first, then brings the precision into 0..10, so 12 decimals
// become 10 and -3 become none.
plainstring double_to_string(double value, sint32 precision)
{
	// Values without digits get a fixed text; the precision stays within
	// what the formatting buffer holds.
	if(std::isnan(value)) {
		return plainstring("nan");
	}
	// Infinity keeps its sign, which the comparison with 0 still tells; NaN compares false with
	// everything and so had to be sorted out before.
	if(std::isinf(value)) {
		return plainstring(value < 0 ? "-inf" : "inf");
	}
	if(precision > MAX_PRECISION) {
		precision = MAX_PRECISION;
	}
	char buf[NUMBER_TEXT_SIZE];
	// The lower bound is applied here, the upper one above; both must hold before anything is
	// written to buf.
	number_to_string(buf, value, precision < 0 ? 0 : precision);
	return plainstring(buf);
}

// Formats by way of double with no decimals, so digits are exact up to 2^53 in magnitude; larger
// integers may be rounded to the nearest double.
plainstring integer_to_string(sint64 value)
{
	char buf[NUMBER_TEXT_SIZE];
	number_to_string(buf, (double)value, 0);
	return plainstring(buf);
}

plainstring money_to_string_intern(sint64 value)
{
	char buf[NUMBER_TEXT_SIZE];
	money_to_string(buf, (double)value, false);
	return plainstring(buf);
}

plainstring koord_to_string_intern(koord k)
{
	return plainstring(k.get_str());
}

plainstring koord3d_to_string_intern(koord3d k)
{
	return plainstring(k.get_str());
}

const char *get_month_name(uint16 month)
{
	return translator::get_month_name(month);
}

plainstring load_language_file(scenario_t *scen, const char *name)
{
	return scen->load_language_file(name);
}

// The receiver fills scen, so a script passes just the arguments after it, here player and tool.
// The other rule functions below follow the same pattern.
void forbid_tool(scenario_t *scen, uint8 player, uint16 tool)
{
	scen->forbid_tool(player, tool);
}

void allow_tool(scenario_t *scen, uint8 player, uint16 tool)
{
	scen->allow_tool(player, tool);
}

void forbid_way_tool(scenario_t *scen, uint8 player, uint16 tool, waytype_t wt)
{
	scen->forbid_way_tool(player, tool, (sint16)wt);
}

void allow_way_tool(scenario_t *scen, uint8 player, uint16 tool, waytype_t wt)
{
	scen->allow_way_tool(player, tool, (sint16)wt);
}

// The rectangle has two map corners and no height; the cube variants take koord3d corners instead.
// The text behind err.c_str() belongs to err, so the pointer must not be used after err is gone.
void forbid_way_tool_rect(scenario_t *scen, uint8 player, uint16 tool, waytype_t wt, koord pos1, koord pos2, plainstring err)
{
	scen->forbid_way_tool_rect(player, tool, (sint16)wt, pos1, pos2, err.c_str());
}

void allow_way_tool_rect(scenario_t *scen, uint8 player, uint16 tool, waytype_t wt, koord pos1, koord pos2)
{
	scen->allow_way_tool_rect(player, tool, (sint16)wt, pos1, pos2);
}

void forbid_way_tool_cube(scenario_t *scen, uint8 player, uint16 tool, waytype_t wt, koord3d pos1, koord3d pos2,
                          plainstring err)
{
	scen->forbid_way_tool_cube(player, tool, (sint16)wt, pos1, pos2, err.c_str());
}

void allow_way_tool_cube(scenario_t *scen, uint8 player, uint16 tool, waytype_t wt, koord3d pos1, koord3d pos2)
{
	scen->allow_way_tool_cube(player, tool, (sint16)wt, pos1, pos2);
}

void clear_rules(scenario_t *scen)
{
	scen->clear_rules();
}

const char *get_forbidden_text(scenario_t *scen)
{
	return scen->get_forbidden_text();
}

} // namespace


// These functions work on their arguments alone, so they are registered without the flag that
// makes the first C++ parameter the receiver.
void export_string_methods(HSQUIRRELVM vm)
{
	register_method(vm, &translate, "translate");
	register_method(vm, &double_to_string, "double_to_string");
	register_method(vm, &integer_to_string, "integer_to_string");
	register_method(vm, &money_to_string_intern, "money_to_string");
	register_method(vm, &koord_to_string_intern, "coord_to_string");
	register_method(vm, &koord3d_to_string_intern, "coord3d_to_string");
	register_method(vm, &get_month_name, "get_month_name");
}


void export_scenario(HSQUIRRELVM vm)
{
	// Registered before a class is opened, which keeps it out of "rules". The final true makes
	// scen the receiver instead of a script argument.
	register_method(vm, &load_language_file, "load_language_file", true);

	begin_class(vm, "rules");
	{
		register_method(vm, &forbid_tool, "forbid_tool", true);
		register_method(vm, &allow_tool, "allow_tool", true);
		register_method(vm, &forbid_way_tool, "forbid_way_tool", true);
		register_method(vm, &allow_way_tool, "allow_way_tool", true);
		register_method(vm, &forbid_way_tool_rect, "forbid_way_tool_rect", true);
		register_method(vm, &allow_way_tool_rect, "allow_way_tool_rect", true);
		register_method(vm, &forbid_way_tool_cube, "forbid_way_tool_cube", true);
		register_method(vm, &allow_way_tool_cube, "allow_way_tool_cube", true);
		register_method(vm, &clear_rules, "clear", true);
	}
	// Each class is closed before the next is opened, as registrations go to the class that is
	// open.
	end_class(vm);
	begin_class(vm, "debug");
	register_method(vm, &get_forbidden_text, "get_forbidden_text", true);
	end_class(vm);
}
