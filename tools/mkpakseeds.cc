// Writes a small corpus of pak files for the pak loader's fuzz target: the
// node kinds every family uses, references that resolve and that do not,
// unknown tags with subtrees, deep nesting, every file version and the large
// size escape.
//
//     mkpakseeds <folder>

#include <cstdio>
#include <string>

#include "pakwriter/pak_writer.h"

namespace {

const uint32 TAG_FUZZ = obj_tag('F', 'Z', 'N', 'D');

pak_node_t named(const char *name, uint16 value)
{
	pak_node_t node(TAG_FUZZ);
	node.put_u16(value);
	node.add_child(pak_text_node(name));
	return node;
}

bool write(const std::string &folder, const char *name, const pak_node_t &root, uint32 version = 1003)
{
	std::string error;
	if(!pak_writer_t::write_file(folder + "/" + name, root, version, &error)) {
		fprintf(stderr, "mkpakseeds: %s\n", error.c_str());
		return false;
	}
	return true;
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
		unknown.add_child(named("hidden", 3));
		pak_node_t parent = named("parent", 4);
		parent.add_child(std::move(unknown));
		parent.add_child(pak_xref_node(TAG_FUZZ, "missing", true));
		root.add_child(std::move(parent));
		ok &= write(folder, "unknown.pak", root);
	}
	{
		pak_node_t node = named("leaf", 5);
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
		big.put_version(1).put_u16(6).put_fill(0xFFFF - 4, 0x11);
		big.add_child(pak_text_node("big"));
		pak_node_t root = pak_root_node();
		root.add_child(std::move(big));
		root.add_child(named("after big", 7));
		ok &= write(folder, version == 1001 ? "large1001.pak" : "large1002.pak", root, version);
	}
	ok &= write(folder, "empty.pak", pak_root_node());
	return ok ? 0 : 1;
}
