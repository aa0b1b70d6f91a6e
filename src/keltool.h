#ifndef KELTOOL_H
#define KELTOOL_H

#include "keltypes.h"
#include "tpl/vector_tpl.h"

// Families of tool ids: the family bit plus the tool's number.
enum {
	GENERAL_TOOL = 0x1000,
	SIMPLE_TOOL  = 0x2000,
	DIALOGE_TOOL = 0x4000,
	TOOLBAR_TOOL = 0x8000
};

// An action on the world that a company selects and applies to map
// positions.
class tool_t
{
public:
	explicit tool_t(uint16 id) : id(id) {}
	virtual ~tool_t() {}

	tool_t(const tool_t &) = delete;
	tool_t &operator=(const tool_t &) = delete;

	uint16 get_id() const { return id; }

	// The general tools; entry 0 is the query tool every company has
	// selected at first.
	static vector_tpl<tool_t *> general_tool;

private:
	uint16 id;
};

#endif
