#ifndef DESCRIPTOR_READER_OBJ_READER_H
#define DESCRIPTOR_READER_OBJ_READER_H

// The pak loader and the base of all node readers. A node's children are
// complete and registered before the node itself.

#include <cstdio>

#include "../../keltypes.h"
#include "../../network/checksum.h"
#include "../../tpl/hashtable_tpl.h"
#include "../../tpl/slist_tpl.h"
#include "../obj_desc.h"
#include "../obj_node_info.h"

class node_payload_t;

// The pak loader and the abstract base of all node readers.
//
// A pak file is a text header ending in the byte 0x1A, a uint32 file version
// and one tree of nodes. Each node is turned into a descriptor by the reader
// registered for its tag; its children become the descriptor's child array,
// and are complete and registered before the node itself is registered.
// References by name (XREF nodes) wait in tables until finish_loading()
// resolves them.
//
// Every concrete reader class has exactly one instance (`the_instance`),
// created at program start, which registers itself.
class obj_reader_t
{
public:
	// The highest file version this loader reads.
	static const uint32 MAX_FILE_VERSION = 1003;
	// Nodes nested deeper than this are refused with their subtrees; real
	// paksets nest about six levels.
	static const int MAX_NODE_DEPTH = 32;

	// Reads a pakset folder (a path ending in "/") or a list file; `message`
	// is the title of the loading screen. True when the folder held pak
	// files or the list file could be opened.
	static bool load(const char *path, const char *message);

	// Reads one pak file completely and registers what it holds. Failures
	// are logged; the file is then left.
	static void read_file(const char *name);

	// Resolves all references, empties the loader's tables, then asks every
	// reader whether its kind of object loaded completely; false at the first
	// reader that did not.
	static bool finish_loading();

	virtual ~obj_reader_t() {}

	// Decodes the node's payload, which the loader has read in one piece,
	// and returns a new descriptor with no children, or null to refuse a
	// malformed node (its subtree is then skipped).
	virtual obj_desc_t *read_node(node_payload_t &payload, obj_node_info_t &node) = 0;

	// Called with the slot that holds the new descriptor once its children
	// are read; may register the descriptor, replace it, or delete it and
	// null the slot.
	virtual void register_obj(obj_desc_t *&) {}

	// After all files: whether this kind of object is complete.
	virtual bool successfully_loaded() const { return true; }

	virtual obj_type get_type() const = 0;
	virtual const char *get_type_name() const = 0;

protected:
	obj_reader_t() {}

	// Enters this reader under its tag; a second reader for a tag is refused.
	void register_reader();

	// Makes `desc` the target of references of this type and name; an
	// earlier descriptor of the same type and name is replaced silently.
	static void obj_for_xref(obj_type type, const char *name, obj_desc_t *desc);

	// Records that `slot` must receive the descriptor of this type and name.
	static void xref_to_resolve(obj_type type, const char *name, obj_desc_t **slot, bool fatal);

	// For readers that delete a descriptor: frees its child array, unless a
	// child slot still waits for a reference; then the array stays until the
	// references are resolved, which write into it.
	static void delete_child_array(obj_desc_t *desc);

	// Logs that a `kind` without a name is ignored.
	static void report_unnamed(const char *kind);

	// Keeps the descriptor's checksum under its name and this reader's tag.
	void store_checksum(const char *name, checksum_t *chk) const;

	// The one way a reader enters a named descriptor of type T: one without
	// a name is refused (logged, freed with its child array, the slot
	// emptied), since nothing could find it or save a reference to it;
	// `enter(desc)` hands it to its registry and says
	// whether the registry kept it (if not, the registry has freed it and
	// the slot is emptied); a kept one's checksum is stored unless
	// `with_checksum` is false (a descriptor summed as part of another).
	// The entered descriptor, or null.
	template<class T, class ENTER>
	T *enter_named_desc(obj_desc_t *&slot, const char *kind, ENTER &&enter, bool with_checksum = true) const
	{
		T *desc = static_cast<T *>(slot);
		if(desc->get_name() == nullptr) {
			report_unnamed(kind);
			delete_child_array(desc);
			delete desc;
			slot = nullptr;
			return nullptr;
		}
		if(!enter(desc)) {
			slot = nullptr;
			return nullptr;
		}
		if(with_checksum) {
			checksum_t *chk = new checksum_t();
			desc->calc_checksum(chk);
			store_checksum(desc->get_name(), chk);
		}
		return desc;
	}

private:
	// Tag -> reader; created when the first reader registers, so that it
	// exists whatever order the readers are constructed in.
	static inthashtable_tpl<obj_type, obj_reader_t *> *obj_reader;

	// Type -> name -> descriptor: what references may point to.
	static inthashtable_tpl<obj_type, plainstringhashtable_tpl<obj_desc_t *>> loaded;
	// Type -> name -> slots waiting for that descriptor.
	static inthashtable_tpl<obj_type, plainstringhashtable_tpl<slist_tpl<obj_desc_t **>>> unresolved;
	// The slots whose reference must resolve.
	static ptrhashtable_tpl<obj_desc_t **, bool> fatals;

	struct pak_file_t;

	// Reads one node with its subtree into `slot`. False when the file is
	// damaged so that nothing further can be read from it.
	static bool read_nodes(pak_file_t &file, obj_desc_t *&slot, int depth);
	// Skips one node with its whole subtree; false as above.
	static bool skip_nodes(pak_file_t &file);
	static bool read_node_info(pak_file_t &file, obj_node_info_t &node);

	static void resolve_xrefs();
};

#endif
