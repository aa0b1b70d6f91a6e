// Creating and destroying a ground at a map position.

#include "grund.h"

grund_t::grund_t(koord3d pos_) : pos(pos_), flags(dirty), slope(slope_t::flat)
{
}


grund_t::~grund_t()
{
}
