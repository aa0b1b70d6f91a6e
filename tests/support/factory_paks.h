#ifndef TESTS_SUPPORT_FACTORY_PAKS_H
#define TESTS_SUPPORT_FACTORY_PAKS_H

#include <optional>
#include <string>
#include <vector>

#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "pakwriter/building_nodes.h"
#include "support/tempdir.h"
#include "utils/plainstring.h"

// A one-pixel image that the renderer takes.
rle_image_t one_pixel_image();

// A building node of the kind, size, layout count and level (every tile of
// every layout showing one_pixel_image); extra is its waytype or the like.
pak_node_t uniform_building_node(const char *name, uint8 type, sint16 size_x = 1, sint16 size_y = 1, uint8 layouts = 1,
	uint32 extra = 0, uint16 level = 1);

// A one-tile station building with four layouts (each showing
// one_pixel_image) for stops of that waytype: what it lets the stop accept
// (haltestelle_t::PAX/POST/WARE bits), its capacity and level.
pak_node_t station_building_node(const char *name, uint32 waytype, uint8 enables, uint16 capacity, uint16 level = 1,
	uint8 type = building_desc_t::station);

// A factory kind of productivity 100 placed as given, with that chance
// of being chosen.
pak_factory_t producing_factory(uint16 placement = factory_desc_t::land, uint16 chance = 100);

// A FACT node whose building (kind 4, size_x x size_y, one layout, every
// tile showing an image) carries the name, with smoke that names no skin.
pak_node_t factory_pak_node(const char *name, const pak_factory_t &f, std::vector<pak_node_t> suppliers,
	std::vector<pak_node_t> products, std::optional<pak_node_t> field_group = std::nullopt,
	sint16 size_x = 1, sint16 size_y = 1, uint8 layouts = 1);

// Empties the building, factory, goods and skin registries and the pakset
// checksums; then the paks of the required skins and goods are read.
void reset_factory_registries();

// Reads one pak file holding the goods "Coal", "Ore" and "Steel" and the
// nodes, then completes the loading (references, registries).
void load_factory_pak(const temp_dir_t &dir, std::vector<pak_node_t> nodes);

// While it lives, the working folder is the temporary folder and the
// pakset label "pak.test/", as the tests that build factories on a world
// need them; both are put back afterwards.
class pak_test_folder_t
{
public:
	explicit pak_test_folder_t(const temp_dir_t &dir);
	~pak_test_folder_t();
	pak_test_folder_t(const pak_test_folder_t &) = delete;
	pak_test_folder_t &operator=(const pak_test_folder_t &) = delete;

private:
	std::string old_cwd;
	plainstring saved_pak;
};

// The factory tests run a world twice, once with idle factories put off and
// once stepping every factory every step: both runs must read the same
// figures at every point of their traces and save the same files.
void expect_put_off_run_alike(const std::vector<sint64> &every, const std::vector<sint64> &put_off,
	const std::vector<std::string> &every_saved, const std::vector<std::string> &put_off_saved);

#endif
