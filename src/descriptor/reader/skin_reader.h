#ifndef DESCRIPTOR_READER_SKIN_READER_H
#define DESCRIPTOR_READER_SKIN_READER_H

// The readers of the six skin nodes. Smoke and field skins are reference
// targets, not entries of the skin registry.

#include "../../kelskin.h"
#include "obj_reader.h"

// The six skin nodes: an empty payload, the images in child 2. Interface
// and symbol skins go into the skin registry; smoke and field skins become
// reference targets of other descriptors.
class skin_reader_t : public obj_reader_t
{
public:
	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;
	bool successfully_loaded() const override;

	virtual skinverwaltung_t::skintyp_t get_skintype() const = 0;
};

#define KEL_SKIN_READER(cls, tag, type, tname) \
	class cls : public skin_reader_t \
	{ \
	public: \
		static cls the_instance; \
		obj_type get_type() const override { return tag; } \
		const char *get_type_name() const override { return tname; } \
		skinverwaltung_t::skintyp_t get_skintype() const override { return type; } \
	private: \
		cls() { register_reader(); } \
	};

KEL_SKIN_READER(menuskin_reader_t, obj_menu, skinverwaltung_t::menu, "menu")
KEL_SKIN_READER(cursorskin_reader_t, obj_cursor, skinverwaltung_t::cursor, "cursor")
KEL_SKIN_READER(symbolskin_reader_t, obj_symbol, skinverwaltung_t::symbol, "symbol")
KEL_SKIN_READER(miscimages_reader_t, obj_miscimages, skinverwaltung_t::misc, "misc")
KEL_SKIN_READER(smoke_reader_t, obj_smoke, skinverwaltung_t::nothing, "smoke")
KEL_SKIN_READER(fieldskin_reader_t, obj_field, skinverwaltung_t::nothing, "field")

#undef KEL_SKIN_READER

#endif
