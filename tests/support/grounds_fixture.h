#ifndef TESTS_SUPPORT_GROUNDS_FIXTURE_H
#define TESTS_SUPPORT_GROUNDS_FIXTURE_H

#include "pakwriter/goods_ground_nodes.h"

// Empties the ground slots, then reads a pak file holding the nodes of
// pak_ground_nodes(set), so that a test's loading passes the ground check of
// the loader's completion. Reading the Outside ground sets the renderer's
// tile raster width to that ground's width; this fixture puts back the width
// in force before, so that a test that only needs the grounds present keeps
// the tile size it had. Tests of the tile size read their own Outside node.
void load_required_grounds(const pak_ground_set_t &set = pak_ground_set_t());

#endif
