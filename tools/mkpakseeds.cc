// Writes a small corpus of pak files for the pak loader's fuzz target: the
// node kinds every family uses, references that resolve and that do not,
// unknown tags with subtrees, deep nesting, every file version and the large
// size escape, and one file per descriptor family so that every reader is
// reached.
//
//     mkpakseeds <folder>

#include <cstdio>
#include <string>

#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "pakwriter/nature_nodes.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/rle_image.h"
#include "pakwriter/way_nodes.h"

namespace {

// Tag shared by the plain nodes that named() builds, by the large node and by the references in
// main(), so a reference and its target differ only in the name looked up.
const uint32 TAG_FUZZ = obj_tag('F', 'Z', 'N', 'D');

// Builds a node whose data is one 16 bit value and whose first child is its name. Callers append
// further children after the name, so the name keeps the first place.
pak_node_t named(const char *name, uint16 value)
{
	pak_node_t node(TAG_FUZZ);
	node.put_u16(value);
	node.add_child(pak_text_node(name));
	return node;
}

// Reports a failure on stderr and returns false instead of exiting, so callers can go on with the
// remaining files. Callers that pass no version get 1003.
bool write(const std::string &folder, const char *name, const pak_node_t &root, uint32 version = 1003)
{
	std::string error;
	if(!pak_writer_t::write_file(folder + "/" + name, root, version, &error)) {
		fprintf(stderr, "mkpakseeds: %s\n", error.c_str());
		return false;
	}
	return true;
}

pak_node_t tiny_image(uint16 colour)
{
	return pak_image_node(rle_encode({ colour, colour, colour, colour }, 2, 2), true);
}

// Two images whose colours differ by one, so the entries can be told apart: 0x1234 gives 0x1234
// and 0x1235. The sum is an int, and the cast wraps 0xFFFF to 0.
pak_node_t tiny_list(uint16 colour)
{
	return pak_imagelist_node({ tiny_image(colour), tiny_image((uint16)(colour + 1)) });
}

// One small object of every family the loader reads, each in its newest
// layout, referring to each other by name where the families do.
bool write_family_seeds(const std::string &folder)
{
	bool ok = true;
	// Puts the node under a fresh root in a file of its own. The result is gathered with &=, which
	// does not short-circuit, so one failed file leaves the others to be written and still makes
	// the function return false.
	const auto one = [&](const char *file, pak_node_t node) {
		pak_node_t root = pak_root_node();
		root.add_child(std::move(node));
		ok &= write(folder, file, root);
	};

	pak_goods_t goods;
	goods.name = "Coal";
	goods.catg = 1;
	one("goods.pak", pak_goods_node(goods));
	one("ground.pak", pak_ground_node("Water", { { rle_encode({ 0x001F }, 1, 1) } }));

	pak_way_t way;
	way.name = "road";
	way.back.flat = tiny_list(0x1234);
	way.cursor_images = tiny_list(0x2345);
	one("way.pak", pak_way_node(way));
	pak_way_obj_t wayobj;
	wayobj.name = "wire";
	wayobj.front.flat = tiny_list(0x3456);
	one("wayobj.pak", pak_way_obj_node(wayobj));
	pak_bridge_t bridge;
	bridge.name = "bridge";
	bridge.back = tiny_list(0x4567);
	one("bridge.pak", pak_bridge_node(bridge));
	pak_tunnel_t tunnel;
	tunnel.name = "tunnel";
	// The name given to the way above. That way is in way.pak, so the reference leads out of this
	// file.
	tunnel.way_name = "road";
	one("tunnel.pak", pak_tunnel_node(tunnel));

	pak_crossing_t crossing;
	crossing.name = "crossing";
	one("crossing.pak", pak_crossing_node(crossing));
	pak_roadsign_t sign;
	sign.name = "sign";
	one("roadsign.pak", pak_roadsign_node(sign));
	pak_vehicle_t vehicle;
	vehicle.name = "bus";
	// Matches the name in goods.pak, as do the factory's supplier and product below; renaming the
	// goods means changing all of them.
	vehicle.freight = "Coal";
	vehicle.empty_images = tiny_list(0x5678);
	one("vehicle.pak", pak_vehicle_node(vehicle));

	pak_building_t house;
	house.name = "house";
	house.type = 37;
	one("building.pak", pak_uniform_building_node(house, rle_encode({ 0x6789 }, 1, 1)));
	pak_building_t works;
	works.name = "works";
	works.type = 4;
	one("factory.pak", pak_factory_node(pak_factory_t(), pak_uniform_building_node(works, rle_encode({ 0x789A }, 1, 1)),
		pak_factory_smoke_node(0, 0, 0, 0, ""), { pak_factory_supplier_node("Coal", 10, 0, 1) },
		{ pak_factory_product_node("Coal", 10) }));

	pak_citycar_t car;
	car.name = "car";
	car.images.push_back(tiny_image(0x0F0F));
	one("citycar.pak", pak_citycar_node(car));
	pak_pedestrian_t walker;
	walker.name = "walker";
	walker.images.push_back(tiny_image(0x0FF0));
	one("pedestrian.pak", pak_pedestrian_node(walker));
	pak_tree_t tree;
	tree.name = "tree";
	tree.images = { { tiny_image(0x07E0) } };
	one("tree.pak", pak_tree_node(tree));
	pak_groundobj_t rock;
	rock.name = "rock";
	rock.images = { { tiny_image(0x8410) } };
	one("groundobj.pak", pak_groundobj_node(rock));
	return ok;
}

} // namespace


int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: mkpakseeds <folder>\n");
		return 2;
	}
	const std::string folder = argv[1];
	bool ok = true;

	{
		pak_node_t root = pak_root_node();
		pak_node_t user = named("user", 1);
		user.add_child(pak_text_node("credit"));
		// This reference stands before its target in the file, while the one added to the root
		// below follows it, so both orders are covered. The empty name and "absent" match no node
		// here.
		user.add_child(pak_xref_node(TAG_FUZZ, "target", true));
		user.add_child(pak_xref_node(TAG_FUZZ, "", false));
		user.add_child(pak_xref_node(TAG_FUZZ, "absent", false));
		root.add_child(std::move(user));
		root.add_child(named("target", 2));
		root.add_child(pak_xref_node(TAG_FUZZ, "target", false));
		ok &= write(folder, "references.pak", root);
	}
	{
		pak_node_t root = pak_root_node();
		pak_node_t unknown(obj_tag('Q', 'Q', 'Q', 'Q'));
		unknown.put_fill(7, 0x33);
		// A known node inside the unknown one: a reader that drops the unknown tag has to pass
		// over this whole subtree to find the reference that follows it in the parent.
		unknown.add_child(named("hidden", 3));
		pak_node_t parent = named("parent", 4);
		parent.add_child(std::move(unknown));
		parent.add_child(pak_xref_node(TAG_FUZZ, "missing", true));
		root.add_child(std::move(parent));
		ok &= write(folder, "unknown.pak", root);
	}
	{
		pak_node_t node = named("leaf", 5);
		// Wraps from the inside out: the leaf ends up in level 0 and level 7 is outermost, nine
		// nested nodes below the root. Each pass moves the node into its parent and then assigns
		// node anew, so the moved-from value is never used.
		for(int d = 0; d < 8; d++) {
			pak_node_t parent = named("level", (uint16)d);
			parent.add_child(std::move(node));
			node = std::move(parent);
		}
		pak_node_t root = pak_root_node();
		root.add_child(std::move(node));
		ok &= write(folder, "deep.pak", root);
	}
	for(uint32 version : { 1001u, 1002u }) {
		pak_node_t big(TAG_FUZZ);
		// The 16 bit value and the fill make 2 + 65531 = 65533 bytes, just under what a 16 bit
		// size can hold, before anything the version adds.
		big.put_version(1).put_u16(6).put_fill(0xFFFF - 4, 0x11);
		big.add_child(pak_text_node("big"));
		pak_node_t root = pak_root_node();
		root.add_child(std::move(big));
		// A sibling behind the large node, which is read properly only if the large node's size
		// was taken correctly.
		root.add_child(named("after big", 7));
		ok &= write(folder, version == 1001 ? "large1001.pak" : "large1002.pak", root, version);
	}
	ok &= write(folder, "empty.pak", pak_root_node());
	ok &= write_family_seeds(folder);
	return ok ? 0 : 1;
}
