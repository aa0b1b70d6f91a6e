#ifndef TESTS_SUPPORT_GOODS_FIXTURE_H
#define TESTS_SUPPORT_GOODS_FIXTURE_H

#include <vector>

#include "pakwriter/pak_writer.h"

// GOOD nodes of the three goods every pakset must have (passengers, mail
// and "None"), all special freight; the one named `omit` is left out.
std::vector<pak_node_t> required_goods_nodes(const char *omit = nullptr);

// Empties the goods registry, then reads a pak file holding the nodes of
// required_goods_nodes(), so that a test's loading passes the goods check of
// the loader's completion.
void load_required_goods();

#endif
