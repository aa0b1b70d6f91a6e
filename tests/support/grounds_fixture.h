#ifndef TESTS_SUPPORT_GROUNDS_FIXTURE_H
#define TESTS_SUPPORT_GROUNDS_FIXTURE_H

#include "pakwriter/goods_ground_nodes.h"

// Empties the ground slots, then reads a pak file holding the nodes of
// pak_ground_nodes(set), so that a test's loading passes the ground check of
// the loader's completion.
void load_required_grounds(const pak_ground_set_t &set = pak_ground_set_t());

#endif
