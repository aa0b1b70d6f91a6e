#ifndef TESTS_SUPPORT_PAK_LOADING_H
#define TESTS_SUPPORT_PAK_LOADING_H

#include <string>
#include <vector>

#include "pakwriter/pak_writer.h"
#include "support/tempdir.h"

class checksum_t;

// Writes these nodes below a root into the pak file `name` of the folder and
// reads it, as the loader reads a pakset file (references stay unresolved
// until obj_reader_t::finish_loading()).
void read_pak_nodes(const temp_dir_t &dir, std::vector<pak_node_t> nodes, const std::string &name = "test.pak");

// The demo pakset the build writes (build folder's "pak.demo/").
const std::string &demo_pak_folder();

// Reads the whole demo pakset quietly and finishes loading it; false when
// either step fails.
bool load_demo_paks();

// Empties the descriptors' checksum table.
void clear_pakset_info();

// The finished checksum stored for a descriptor of this tag and name, or
// null.
const checksum_t *stored_checksum(uint32 tag, const char *name);

// An IMG1 node of n empty images, for descriptors whose images are counted,
// not drawn.
pak_node_t empty_image_list(int n);

#endif
