// The general tools of the game.

#include "keltool.h"

vector_tpl<tool_t *> tool_t::general_tool;
