#ifndef TESTS_SUPPORT_NATURE_FIXTURE_H
#define TESTS_SUPPORT_NATURE_FIXTURE_H

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "keltypes.h"
#include "dataobj/settings.h"
#include "pakwriter/nature_nodes.h"
#include "utils/plainstring.h"

class image_t;
class karte_t;

// An image node of one opaque pixel of this colour (below 0x8000); images
// of different colours stay apart when the loader shares equal images.
pak_node_t pixel_image(uint16 colour);
// The colour of an image made by pixel_image(); 0 for null.
uint16 pixel_of(const image_t *image);

// Empties the registries of city cars, pedestrians, trees, ground objects
// and animals with their lists.
void clear_nature_registries();

// A tree kind of five ages in five season columns, every image a pixel of
// its own colour: base + 100 * k + 10 * column + age.
pak_node_t five_season_tree_kind(const char *name, uint16 climates, int k, uint16 base);

// Writes these nodes below a root into a pak file and reads it.
void read_nodes(std::vector<pak_node_t> nodes);

// The settings of a small generated world of hills, water and trees with
// an arctic band from height 6 and the winter snowline at 1, no towns and
// no factories: map 7 of size w x h.
settings_t wooded_world_settings(sint32 w, sint32 h);

// A world of wooded_world_settings made from seed 99 on one thread, with
// the interrupt checks off: the same for the same size.
std::unique_ptr<karte_t> make_wooded_world(sint32 w, sint32 h);

// Tests of wooded worlds: a pakset of two five-season tree kinds (an oak of
// the temperate climate, a pine of the arctic) and the grounds, tiles of
// height step 16, savegames naming the pakset "pak.test/"; the step, the
// thread count and the pakset's name are given back afterwards.
class wooded_world_test_t : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	uint8 saved_step = 16;
	uint8 saved_threads = 1;
	plainstring saved_pak;
};


#endif
