#ifndef TESTS_SUPPORT_WAY_PATH_H
#define TESTS_SUPPORT_WAY_PATH_H

#include <vector>

#include "keltypes.h"
#include "dataobj/koord.h"

class test_world_t;

// Joins the ways of a waytype along a path of neighbouring tiles: the way
// on each tile gets the directions to the tiles before and after it, added
// to those it has. Every tile of the path must carry such a way.
void join_along(const test_world_t &w, const std::vector<koord> &path, waytype_t wt);

#endif
