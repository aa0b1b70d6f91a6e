// Loading pak files: reading node trees with the reader of each node type,
// resolving the references by name and finishing the loaded registries.

#include "obj_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "../../display/kelgraph.h"
#include "../../kelloadingscreen.h"
#include "../../kelskin.h"
#include "../../kelsys.h"
#include "../../network/pakset_info.h"
#include "../../tpl/vector_tpl.h"
#include "../../utils/kelstring.h"
#include "../../utils/log.h"
#include "../../utils/searchfolder.h"
#include "../ground_desc.h"
#include "../text_desc.h"
#include "../xref_desc.h"
#include "building_reader.h"
#include "factory_reader.h"
#include "crossing_reader.h"
#include "goods_reader.h"
#include "ground_reader.h"
#include "citycar_reader.h"
#include "groundobj_reader.h"
#include "image_reader.h"
#include "node_payload.h"
#include "pedestrian_reader.h"
#include "roadsign_reader.h"
#include "root_reader.h"
#include "skin_reader.h"
#include "sound_reader.h"
#include "text_reader.h"
#include "tree_reader.h"
#include "vehicle_reader.h"
#include "xref_reader.h"
#include "way_reader.h"
#include "way_obj_reader.h"
#include "bridge_reader.h"
#include "tunnel_reader.h"

inthashtable_tpl<obj_type, obj_reader_t *> *obj_reader_t::obj_reader = nullptr;
inthashtable_tpl<obj_type, plainstringhashtable_tpl<obj_desc_t *>> obj_reader_t::loaded;
inthashtable_tpl<obj_type, plainstringhashtable_tpl<slist_tpl<obj_desc_t **>>> obj_reader_t::unresolved;
ptrhashtable_tpl<obj_desc_t **, bool> obj_reader_t::fatals;

// Every reader registers itself from its static instance. Naming the
// instances here makes the linker keep each reader's object file whenever the
// loader is linked, although nothing else refers to them.
extern obj_reader_t *const pak_node_readers[];
obj_reader_t *const pak_node_readers[] = {
	&text_reader_t::the_instance,
	&root_reader_t::the_instance,
	&xref_reader_t::the_instance,
	&image_reader_t::the_instance,
	&imagelist_reader_t::the_instance,
	&imagelist2d_reader_t::the_instance,
	&sound_reader_t::the_instance,
	&menuskin_reader_t::the_instance,
	&cursorskin_reader_t::the_instance,
	&symbolskin_reader_t::the_instance,
	&miscimages_reader_t::the_instance,
	&smoke_reader_t::the_instance,
	&fieldskin_reader_t::the_instance,
	&building_reader_t::the_instance,
	&tile_reader_t::the_instance,
	&factory_reader_t::the_instance,
	&factory_smoke_reader_t::the_instance,
	&factory_supplier_reader_t::the_instance,
	&factory_product_reader_t::the_instance,
	&factory_field_group_reader_t::the_instance,
	&factory_field_class_reader_t::the_instance,
	&goods_reader_t::the_instance,
	&ground_reader_t::the_instance,
	&citycar_reader_t::the_instance,
	&pedestrian_reader_t::the_instance,
	&tree_reader_t::the_instance,
	&groundobj_reader_t::the_instance,
	&crossing_reader_t::the_instance,
	&roadsign_reader_t::the_instance,
	&vehicle_reader_t::the_instance,
	&way_reader_t::the_instance,
	&way_obj_reader_t::the_instance,
	&bridge_reader_t::the_instance,
	&tunnel_reader_t::the_instance,
};


struct obj_reader_t::pak_file_t
{
	FILE *fp;
	const char *name;
	uint64 length;
	uint32 version;
	// The read position, kept here: asking the stream for it costs a
	// system call per node. Only the loader reads from the stream, so the
	// position is always known.
	uint64 pos;

	uint64 left() const { return pos < length ? length - pos : 0; }

	// Continues at an absolute position that lies within the file. The
	// stream is asked to move only when it does not stand there already:
	// a seek empties the stream's buffer, and nodes follow each other.
	bool seek_to(uint64 to)
	{
		if(to > length) {
			return false;
		}
		if(to != pos && fseek(fp, (long)to, SEEK_SET) != 0) {
			return false;
		}
		pos = to;
		return true;
	}

	// Passes over `n` bytes that lie within the file. Short runs are read
	// and dropped, which keeps the stream's buffer; longer ones are sought.
	bool skip(uint64 n)
	{
		uint8 scratch[4096];
		if(n <= sizeof(scratch)) {
			return n <= left() && read(scratch, (uint32)n);
		}
		return seek_to(pos + n);
	}

	// Reads `n` bytes at the read position; false when the file ends first.
	bool read(uint8 *into, uint32 n)
	{
		if(fread(into, 1, n, fp) != n) {
			return false;
		}
		pos += n;
		return true;
	}
};


namespace {

// Closes the file on every way out of read_file().
struct file_closer_t
{
	FILE *fp;
	~file_closer_t() { fclose(fp); }
};

} // namespace


bool obj_reader_t::load(const char *path, const char *message)
{
	const std::string name = searchfolder_t::complete(path ? path : "", "dat");

	if(!name.empty() && name.back() == '/') {
		searchfolder_t folder;
		const int n = folder.search(name, "pak", false, true);

		// The bar moves at most about 64 times.
		int steps = 0;
		if(n > 1) {
			int m = 0;
			while((1L << m) < n) {
				m++;
			}
			steps = std::max(m - 7, 0);
		}
		const int mask = (2 << steps) - 1;

		if(is_display_init() && skinverwaltung_t::biglogosymbol == nullptr) {
			read_file((name + "symbol.BigLogo.pak").c_str());
			dbg->message("obj_reader_t::load()", "big logo %p", static_cast<const void *>(skinverwaltung_t::biglogosymbol));
		}

		loadingscreen_t ls(message, (uint32)n, true, false);

		if(ground_desc_t::outside == nullptr) {
			read_file((name + "ground.Outside.pak").c_str());
			if(ground_desc_t::outside == nullptr) {
				dbg->warning("obj_reader_t::load()", "ground.Outside.pak not found, cannot guess tile size! (driving on left will not work!)");
			}
			else {
				const text_desc_t *credit = ground_desc_t::outside->get_child<text_desc_t>(1);
				if(credit && *credit->get_text()) {
					ls.set_info(credit->get_text());
				}
			}
		}

		dbg->message("obj_reader_t::load()", "reading from '%s'", name.c_str());

		// Byte-wise order: upper-case letters before lower-case ones.
		vector_tpl<const char *> files((uint32)n);
		for(const char *f : folder) {
			files.append(f);
		}
		std::sort(files.begin(), files.end(), [](const char *a, const char *b) { return strcmp(a, b) < 0; });

		for(uint32 i = 0; i < files.get_count(); i++) {
			read_file(files[i]);
			if(is_display_init() && (i & (uint32)mask) == 0) {
				ls.set_progress(i);
			}
		}
		ls.set_progress((uint32)n);
		return n != 0;
	}

	// A list file: one pak file or folder per line.
	FILE *list = dr_fopen(name.c_str(), "r");
	if(list == nullptr) {
		return false;
	}
	char line[256];
	while(read_text_line(line, sizeof(line), list, "obj_reader_t::load()")) {
		if(line[0] == '#') {
			continue;
		}
		size_t len = strlen(line);
		while(len > 0 && (unsigned char)line[len - 1] < 32) {
			line[--len] = 0;
		}
		if(len == 0) {
			continue;
		}
		searchfolder_t found;
		found.search(line, "pak", false, true);
		for(const char *f : found) {
			read_file(f);
		}
	}
	fclose(list);
	return true;
}


void obj_reader_t::register_reader()
{
	if(obj_reader == nullptr) {
		obj_reader = new inthashtable_tpl<obj_type, obj_reader_t *>();
	}
	obj_reader->put(get_type(), this);
}


void obj_reader_t::delete_child_array(obj_desc_t *desc)
{
	if(desc == nullptr || desc->children == nullptr) {
		return;
	}
	// A slot that still holds a reference is waiting for its target; the
	// array must outlive the resolution then.
	for(uint32 i = 0; i < desc->child_count; i++) {
		if(desc->children[i] && desc->children[i]->get_node_type() == obj_xref) {
			return;
		}
	}
	delete[] desc->children;
	desc->children = nullptr;
	desc->child_count = 0;
}


void obj_reader_t::report_unnamed(const char *kind)
{
	dbg->error("obj_reader_t::enter_named_desc()", "%s without a name ignored", kind);
}


void obj_reader_t::store_checksum(const char *name, checksum_t *chk) const
{
	pakset_info_t::append(name, get_type(), chk);
}


void obj_reader_t::obj_for_xref(obj_type type, const char *name, obj_desc_t *desc)
{
	if(name == nullptr || *name == 0) {
		// A reference with an empty name never resolves to anything.
		return;
	}
	plainstringhashtable_tpl<obj_desc_t *> *names = loaded.access(type);
	if(names == nullptr) {
		loaded.put(type);
		names = loaded.access(type);
	}
	names->set(name, desc);
}


void obj_reader_t::xref_to_resolve(obj_type type, const char *name, obj_desc_t **slot, bool fatal)
{
	if(name == nullptr) {
		name = "";
	}
	plainstringhashtable_tpl<slist_tpl<obj_desc_t **>> *names = unresolved.access(type);
	if(names == nullptr) {
		unresolved.put(type);
		names = unresolved.access(type);
	}
	slist_tpl<obj_desc_t **> *slots = names->access(name);
	if(slots == nullptr) {
		names->put(name);
		slots = names->access(name);
	}
	slots->insert(slot);
	if(fatal) {
		fatals.set(slot, true);
	}
}


void obj_reader_t::read_file(const char *name)
{
	dbg->message("obj_reader_t::read_file()", "filename='%s'", name ? name : "");

	FILE *fp = dr_fopen(name, "rb");
	if(fp == nullptr) {
		dbg->error("obj_reader_t::read_file()", "reading '%s' failed!", name ? name : "");
		return;
	}
	file_closer_t closer{ fp };

	// The text header is not interpreted: everything up to the first 0x1A.
	long consumed = 0;
	int c;
	while((c = fgetc(fp)) != EOF) {
		consumed++;
		if(c == 0x1A) {
			break;
		}
	}
	if(c == EOF) {
		dbg->error("obj_reader_t::read_file()", "unexpected end of file after %ld bytes while reading '%s'!", consumed, name);
		return;
	}

	uint8 word[4];
	const int blocks = fread(word, 4, 1, fp) == 1 ? 1 : 0;
	const uint32 version = blocks ? node_payload_t(word, 4).get_uint32() : 0;
	dbg->message("obj_reader_t::read_file()", "read %d blocks, file version is %x", blocks, version);
	if(blocks == 0) {
		// No node may be read under a version that is not known.
		dbg->error("obj_reader_t::read_file()", "'%s' ends before its file version", name);
		return;
	}
	if(version > MAX_FILE_VERSION) {
		dbg->message("obj_reader_t::read_file()", "'%s' has file version %u, but at most version %u is read; file skipped",
			name, version, MAX_FILE_VERSION);
		return;
	}

	pak_file_t file{ fp, name, 0, version, (uint64)consumed + 4 };
	if(fseek(fp, 0, SEEK_END) == 0) {
		const long end = ftell(fp);
		file.length = end > 0 ? (uint64)end : 0;
	}
	// The stream stands at the end after measuring it.
	if(fseek(fp, (long)file.pos, SEEK_SET) != 0) {
		dbg->error("obj_reader_t::read_file()", "cannot read '%s'", name);
		return;
	}

	// The root's reader deletes the root descriptor, so the slot ends null.
	obj_desc_t *slot = nullptr;
	read_nodes(file, slot, 0);
}


bool obj_reader_t::read_node_info(pak_file_t &file, obj_node_info_t &node)
{
	uint8 head[8];
	if(!file.read(head, 8)) {
		return false;
	}
	node_payload_t h(head, 8);
	node.type = (obj_type)h.get_uint32();
	node.children = h.get_uint16();
	node.size = h.get_uint16();
	if(node.size == 0xFFFF && file.version != 1001) {
		uint8 large[4];
		if(!file.read(large, 4)) {
			return false;
		}
		node.size = node_payload_t(large, 4).get_uint32();
	}
	return true;
}


bool obj_reader_t::read_nodes(pak_file_t &file, obj_desc_t *&slot, int depth)
{
	slot = nullptr;

	obj_node_info_t node;
	if(!read_node_info(file, node)) {
		dbg->error("obj_reader_t::read_nodes()", "'%s' ends inside a node header; the rest of the file is ignored", file.name);
		return false;
	}
	const obj_tag_text_t tag(node.type);

	// Sizes and counts come from the file: they must fit into what is left
	// of it before anything is allocated for them. Every child needs at least
	// its 8-byte header.
	const uint64 left = file.left();
	if(node.size > left || (uint64)node.children * 8 > left - node.size) {
		dbg->error("obj_reader_t::read_nodes()", "%s-node in '%s' claims %u bytes and %u children, but the file has only %llu bytes left; the rest of the file is ignored",
			tag.c_str(), file.name, node.size, node.children, (unsigned long long)left);
		return false;
	}

	obj_reader_t *reader = obj_reader ? obj_reader->get(node.type) : nullptr;
	bool refused = false;
	if(reader == nullptr) {
		dbg->warning("obj_reader_t::read_nodes()", "skipping unknown %.4s-node\n", tag.c_str());
		refused = true;
	}
	else if(depth >= MAX_NODE_DEPTH) {
		dbg->error("obj_reader_t::read_nodes()", "%s-node in '%s' is nested more than %d levels deep; skipped with its children",
			tag.c_str(), file.name, MAX_NODE_DEPTH);
		refused = true;
	}
	else if(depth == 0 && node.type == obj_xref) {
		// A reference needs a parent whose child slot receives the target.
		dbg->error("obj_reader_t::read_nodes()", "'%s' starts with a reference instead of an object; skipped", file.name);
		refused = true;
	}

	obj_desc_t *desc = nullptr;
	if(!refused) {
		// The payload is read in one piece and handed to the reader, so the
		// stream stands at the children afterwards.
		node_payload_t payload(file.fp, node);
		if(!payload.is_complete()) {
			dbg->error("obj_reader_t::read_nodes()", "'%s' ends inside a %s-node; the rest of the file is ignored", file.name, tag.c_str());
			return false;
		}
		file.pos += node.size;
		desc = reader->read_node(payload, node);
	}
	else if(!file.skip(node.size)) {
		return false;
	}

	if(desc == nullptr) {
		for(uint32 i = 0; i < node.children; i++) {
			if(!skip_nodes(file)) {
				return false;
			}
		}
		return true;
	}

	desc->node_type = node.type;
	slot = desc;

	bool ok = true;
	if(node.children) {
		if(desc->children || node.type == obj_xref) {
			// A reader handed back a descriptor read before (a shared image),
			// whose children are those of its first node; or a reference,
			// which has none of its own.
			dbg->warning("obj_reader_t::read_nodes()", "children of a %s-node in '%s' ignored", tag.c_str(), file.name);
			for(uint32 i = 0; ok && i < node.children; i++) {
				ok = skip_nodes(file);
			}
		}
		else {
			desc->children = new obj_desc_t *[node.children]();
			desc->child_count = node.children;
			for(uint32 i = 0; ok && i < node.children; i++) {
				ok = read_nodes(file, desc->children[i], depth + 1);
			}
		}
	}

	if(!ok) {
		// The file ended inside this node's subtree: an object with children
		// missing is not registered. What its completed children registered
		// stays, and its child array stays for the references waiting in it.
		return false;
	}

	// Cursor images inside other objects (a building's tool cursor, for
	// example) are not skins of their own.
	if(node.type != obj_cursor || depth < 2) {
		reader->register_obj(slot);
	}
	return true;
}


bool obj_reader_t::skip_nodes(pak_file_t &file)
{
	// Without recursion: a count of the nodes still to skip. Every one of
	// them needs a header in the rest of the file.
	uint64 pending = 1;
	while(pending) {
		obj_node_info_t node;
		if(!read_node_info(file, node)) {
			dbg->error("obj_reader_t::skip_nodes()", "'%s' ends inside a node header; the rest of the file is ignored", file.name);
			return false;
		}
		pending += node.children;
		pending--;
		const uint64 left = file.left();
		if(node.size > left || pending * 8 > left - node.size) {
			dbg->error("obj_reader_t::skip_nodes()", "a skipped node in '%s' reaches beyond the end of the file; the rest of the file is ignored", file.name);
			return false;
		}
		if(!file.skip(node.size)) {
			return false;
		}
	}
	return true;
}


void obj_reader_t::resolve_xrefs()
{
	vector_tpl<xref_desc_t *> replaced;

	for(auto &type_entry : unresolved) {
		const plainstringhashtable_tpl<obj_desc_t *> *names = loaded.access(type_entry.key);
		for(auto &name_entry : type_entry.value) {
			const char *name = name_entry.key.c_str();
			obj_desc_t *target = nullptr;
			if(name && *name && names) {
				target = names->get(name);
			}
			for(obj_desc_t **slot : name_entry.value) {
				if(target == nullptr && fatals.is_contained(slot)) {
					// The tables stay consistent for a fatal hook that gets
					// control back (tests): this slot no longer waits.
					fatals.remove(slot);
					*slot = nullptr;
					const obj_tag_text_t tag(type_entry.key);
					dbg->fatal("obj_reader_t::resolve_xrefs", "cannot resolve '%4.4s-%s'", tag.c_str(), name ? name : "");
				}
				obj_desc_t *held = *slot;
				if(held && held->get_node_type() == obj_xref) {
					replaced.append(static_cast<xref_desc_t *>(held));
				}
				*slot = target;
			}
		}
	}

	for(xref_desc_t *x : replaced) {
		xref_desc_t::destroy(x);
	}

	loaded.clear();
	unresolved.clear();
	fatals.clear();
}


bool obj_reader_t::finish_loading()
{
	resolve_xrefs();

	if(obj_reader) {
		for(auto &entry : *obj_reader) {
			obj_reader_t *reader = entry.value;
			dbg->message("obj_reader_t::finish_loading()", "Checking %s objects...", reader->get_type_name());
			if(!reader->successfully_loaded()) {
				dbg->warning("obj_reader_t::finish_loading()", "... failed!");
				return false;
			}
		}
	}
	return true;
}
