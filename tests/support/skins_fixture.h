#ifndef TESTS_SUPPORT_SKINS_FIXTURE_H
#define TESTS_SUPPORT_SKINS_FIXTURE_H

#include <vector>

#include "pakwriter/pak_writer.h"

// One skin node for every skin the loader requires (menu, cursor, symbol
// and misc kinds), each with an empty image list; the node of tag
// `omit_tag` named `omit_name` is left out.
std::vector<pak_node_t> required_skin_nodes(uint32 omit_tag = 0, const char *omit_name = nullptr);

// Empties the skin registry, then reads a pak file holding the nodes of
// required_skin_nodes(), so that a test's loading passes the required-skin
// check of the loader's completion.
void load_required_skins();

#endif
