#ifndef TESTS_SUPPORT_WAY_PAKS_H
#define TESTS_SUPPORT_WAY_PAKS_H

#include <vector>

#include "keltypes.h"
#include "pakwriter/pak_writer.h"
#include "support/tempdir.h"

// An image list whose images can be told apart after loading: image i is
// one opaque pixel of colour marks[i], or an empty image (no image number)
// where the mark is negative. Marks must be below 0x8000.
pak_node_t marked_images(const std::vector<int> &marks);
// n images marked first, first + 1, ...
pak_node_t marked_images(int first, int n);

// The mark of a registered image; -1 for NO_IMAGE.
int image_mark(image_id image);

// Cursor skin images: a cursor and, when asked, an icon.
pak_node_t cursor_images(bool with_icon = true);

// A road named "Lane" of one season with marked images of its own under
// snow, diagonals among them.
pak_node_t snowy_road_kind();

// Writes a pak file holding these nodes below its root into the folder and
// reads it.
void read_nodes(const temp_dir_t &dir, std::vector<pak_node_t> nodes);

// A way type as a test names it.
struct test_way_t
{
	const char *name;
	uint8 waytype;
	uint8 styp;
	uint32 speed;
	uint16 intro = 1900 * 12;
	uint16 retire = 2999 * 12;
	bool icon = true;
};

// Writes these way types (with cursor skins, and icons where asked) into a
// pak in the folder and reads it.
void read_ways(const temp_dir_t &dir, const std::vector<test_way_t> &ways);

// Makes sure the way registry holds a road with a build icon, as loading
// requires one: reads a pak with such a road when none is registered.
void load_required_road();

#endif
