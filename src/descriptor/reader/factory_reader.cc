// Reading FACT nodes and their smoke, supplier, product and field nodes into
// factory types.

#include "factory_reader.h"

#include <cstring>

#include "../../bauer/fabrikbauer.h"
#include "../../utils/log.h"
#include "../factory_desc.h"
#include "../sound_desc.h"
#include "node_payload.h"

// Decodes factory nodes and the nodes below them into descriptors. The read_node methods check the
// payload size against the layout of the node's version and return null when it is too short. A
// factory is completed in register_obj, which needs its children: the building gives the name, and
// the child count limits the supplier and product slots. Field groups of version 1 also need two
// steps, with pending_group and pending_class carrying the state from read_node to register_obj.
factory_reader_t factory_reader_t::the_instance;
factory_smoke_reader_t factory_smoke_reader_t::the_instance;
factory_supplier_reader_t factory_supplier_reader_t::the_instance;
factory_product_reader_t factory_product_reader_t::the_instance;
factory_field_group_reader_t factory_field_group_reader_t::the_instance;
factory_field_class_reader_t factory_field_class_reader_t::the_instance;

namespace {

// The length test must come first, as a shorter name would put the start of the comparison before
// the string. For "Coal Power Plant" (16) and "Power Plant" (11) it compares from index 5. Case
// matters.
bool ends_with(const char *name, const char *end)
{
	const size_t n = strlen(name);
	const size_t e = strlen(end);
	return n >= e && strcmp(name + n - e, end) == 0;
}

// A factory's sound given by name: -2 in the sound byte.
const sint8 SOUND_BY_NAME = -2;

} // namespace


obj_desc_t *factory_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	// Versions above 4 are read as version 0.
	const uint16 layout = version <= 4 ? version : 0;
	// Indexed by layout, each size being the end of the last fixed field: the product count at 14
	// gives 16, the level at 16 gives 18, the mail demand at 36 gives 38 and the sound byte at 42
	// gives 43.
	static const uint32 needed[] = { 16, 18, 18, 38, 43 };
	if(!p.require(needed[layout], "factory_reader_t::read_node()", version)) {
		return nullptr;
	}

	factory_desc_t *desc = new factory_desc_t();
	uint16 raw_expand_probability = 0;
	if(layout == 0) {
		// Without a version word the placement sits at 0, not 2; the fields from 4 to 14 have the
		// same offsets in all layouts. The top bit set below marks a production per tile: 40
		// becomes 0x8028.
		desc->placement = (factory_desc_t::site_t)p.get_uint16_at(0);
		// Old paks give the production per tile; the registry multiplies it.
		desc->productivity = (uint16)(p.get_uint16_at(4) | 0x8000);
		desc->range = p.get_uint16_at(6);
		desc->chance = p.get_uint16_at(8);
		desc->map_colour = p.get_uint8_at(10);
		desc->supplier_count = p.get_uint16_at(12);
		desc->product_count = p.get_uint16_at(14);
		desc->level = 12;
	}
	else {
		desc->placement = (factory_desc_t::site_t)p.get_uint16_at(2);
		desc->productivity = p.get_uint16_at(4);
		desc->range = p.get_uint16_at(6);
		desc->chance = p.get_uint16_at(8);
		desc->map_colour = p.get_uint8_at(10);
		if(layout >= 2) {
			desc->fields = p.get_uint8_at(11);
		}
		desc->supplier_count = p.get_uint16_at(12);
		desc->product_count = p.get_uint16_at(14);
		desc->level = p.get_uint16_at(16);
		if(layout >= 3) {
			raw_expand_probability = p.get_uint16_at(18);
			desc->expand_minimum = p.get_uint16_at(20);
			desc->expand_range = p.get_uint16_at(22);
			desc->expand_times = p.get_uint16_at(24);
			desc->electric_boost = p.get_uint16_at(26);
			desc->pax_boost = p.get_uint16_at(28);
			desc->mail_boost = p.get_uint16_at(30);
			desc->electric_demand = p.get_uint16_at(32);
			desc->pax_demand = p.get_uint16_at(34);
			desc->mail_demand = p.get_uint16_at(36);
		}
		if(layout == 4) {
			desc->sound_interval = p.get_uint32_at(38);
			// The cast keeps the sign: a byte of 0xFE becomes -2, the mark for a sound given by
			// name, and not 254.
			desc->sound_id = (sint8)p.get_uint8_at(42);
		}
	}
	desc->expand_probability = factory_desc_t::rescale_probability(raw_expand_probability);

	// These versions have no expansion, boost or demand fields, so fixed values are set, replacing
	// the rescaled probability too.
	if(version <= 2) {
		desc->expand_probability = 0;
		desc->expand_minimum = 0;
		desc->expand_range = 0;
		desc->expand_times = 0;
		desc->electric_boost = 256;
		desc->pax_boost = 0;
		desc->mail_boost = 0;
		desc->electric_demand = factory_desc_t::DEFAULT_DEMAND;
		desc->pax_demand = factory_desc_t::DEFAULT_DEMAND;
		desc->mail_demand = factory_desc_t::DEFAULT_DEMAND;
	}
	if(version <= 1) {
		desc->fields = 0;
	}

	dbg->message("factory_reader_t::read_node()",
		"version=%i, place=%i, productivity=%i, suppliers=%i, products=%i, fields=%i, range=%i, level=%i"
		"Demands: pax=%i / mail=%i / electric=%i,Boosts: pax=%i / mail=%i / electric=%i,"
		"Expand: prob=%i / min=%i / range=%i / times=%ichance=%i, sound: id=%i / interval=%i, color=%i",
		version, (int)desc->placement, desc->productivity, desc->supplier_count, desc->product_count, desc->fields,
		desc->range, desc->level, desc->pax_demand, desc->mail_demand, desc->electric_demand, desc->pax_boost,
		desc->mail_boost, desc->electric_boost, desc->expand_probability, desc->expand_minimum, desc->expand_range,
		desc->expand_times, desc->chance, desc->sound_id, (int)desc->sound_interval, desc->map_colour);

	if(desc->sound_id == SOUND_BY_NAME) {
		// No sound is set first, so a name that cannot be read leaves a silent factory instead of
		// losing the whole node.
		desc->sound_id = sound_desc_t::NO_SOUND_ID;
		// A length byte at 43, the name behind it.
		const uint32 length = p.get_uint8_at(43);
		const uint8 *text = p.get_bytes_at(44, length);
		if(text == nullptr) {
			dbg->error("factory_reader_t::read_node()", "factory sound name beyond the end of the node; no sound");
		}
		else {
			// The length comes from one byte, so it is at most 255 and the closing zero still
			// fits. The copy is needed because the zero is added here, not taken from the node.
			char name[256];
			memcpy(name, text, length);
			name[length] = 0;
			desc->sound_id = sound_desc_t::get_sound_id(name);
			dbg->message("vehicle_reader_t::register_obj()", "sound %s to %i", name, desc->sound_id);
		}
	}
	else if(desc->sound_id >= 0 && desc->sound_id <= 16) {
		const sint16 old = desc->sound_id;
		// Ids from 0 to 16 are translated through the table of old sounds, with 16 wrapping to
		// entry 0. Negative ids such as -1 and ids above 16 stay as they are.
		desc->sound_id = sound_desc_t::compatible_sound_id[old % 16];
		dbg->message("vehicle_reader_t::register_obj()", "old sound %i to %i", old, desc->sound_id);
	}
	return desc;
}


void factory_reader_t::register_obj(obj_desc_t *&data)
{
	factory_desc_t *desc = static_cast<factory_desc_t *>(data);
	const building_desc_t *building = desc->get_building();
	if(building == nullptr || building->get_name() == nullptr) {
		// Without its building a factory has neither a name nor a place.
		dbg->error("factory_reader_t::register_obj()", "factory without a building ignored");
		delete_child_array(desc);
		delete desc;
		// The slot belongs to the caller, so it must not keep pointing at the deleted factory.
		data = nullptr;
		return;
	}

	// Slot counts beyond the node's children would name slots that are not
	// there.
	const uint16 suppliers = (uint16)desc->clamp_child_count(desc->supplier_count, 2);
	// Suppliers start at child 2 and products follow them, so the product limit depends on the
	// supplier count already clamped. With 5 children, 2 suppliers and 3 products declared, both
	// suppliers fit but just 1 product does.
	const uint16 products = (uint16)desc->clamp_child_count(desc->product_count, 2u + suppliers);
	if(suppliers != desc->supplier_count || products != desc->product_count) {
		dbg->error("factory_reader_t::register_obj()", "factory %s has only %i of %i suppliers and %i of %i products",
			building->get_name(), suppliers, desc->supplier_count, products, desc->product_count);
		desc->supplier_count = suppliers;
		desc->product_count = products;
	}

	const char *name = building->get_name();
	// The name alone decides this. The minimum of 12 characters demands something before the
	// ending: "Gaskraftwerk" has exactly 12 and counts, while a bare "kraftwerk" or "Power Plant"
	// does not.
	desc->electricity_producer = strlen(name) >= 12 && (ends_with(name, "kraftwerk") || ends_with(name, "Power Plant"));
	if(!factory_builder_t::register_desc(desc)) {
		// Its building stays registered as a factory building and keeps its
		// node; only the factory goes.
		delete_child_array(desc);
		delete desc;
		data = nullptr;
	}
}


bool factory_reader_t::successfully_loaded() const
{
	return factory_builder_t::successfully_loaded();
}


obj_desc_t *factory_smoke_reader_t::read_node(node_payload_t &p, obj_node_info_t &node)
{
	// Four signed 16-bit offsets without a version word make 8 bytes.
	if(!p.require(8, "factory_smoke_reader_t::read_node()", 0)) {
		return nullptr;
	}
	factory_smoke_desc_t *desc = new factory_smoke_desc_t();
	desc->pos_off.x = p.get_sint16();
	desc->pos_off.y = p.get_sint16();
	desc->xy_off.x = p.get_sint16();
	desc->xy_off.y = p.get_sint16();
	dbg->message("factory_smoke_reader_t::read_node()", "(size %i)", (int)node.size);
	return desc;
}


obj_desc_t *factory_supplier_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	factory_supplier_desc_t *desc = new factory_supplier_desc_t();
	// Reading by offset leaves the read position at the start, so the capacity below is taken from
	// this same word when it is not 0x8001.
	const uint16 word = p.get_uint16_at(0);
	if(word != 0x8001) {
		if(!p.require(6, "factory_supplier_reader_t::read_node()", 0)) {
			delete desc;
			return nullptr;
		}
		desc->capacity = p.get_uint16();
		desc->supplier_count = p.get_uint16();
		desc->consumption = p.get_uint16();
	}
	dbg->message("factory_product_reader_t::read_node()", "version=%d, capacity=%d, count=%d, consumption=%d",
		0, desc->capacity, desc->supplier_count, desc->consumption);
	return desc;
}


obj_desc_t *factory_product_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 word = p.get_uint16_at(0);
	// A first word other than 0x8001 is itself the capacity: 100 means version 0 with capacity 100
	// and the fixed factor 256.
	const int version = word == 0x8001 ? 1 : 0;
	if(!p.require(version == 1 ? 6 : 2, "factory_product_reader_t::read_node()", version)) {
		return nullptr;
	}
	factory_product_desc_t *desc = new factory_product_desc_t();
	if(version == 1) {
		desc->capacity = p.get_uint16_at(2);
		desc->factor = p.get_uint16_at(4);
	}
	else {
		desc->capacity = p.get_uint16_at(0);
		desc->factor = 256;
	}
	dbg->message("factory_product_reader_t::read_node()", "version=%d, capacity=%d, factor=%x", version, desc->capacity, desc->factor);
	return desc;
}


obj_desc_t *factory_field_group_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 word = p.get_uint16_at(0);
	// The top bit marks a version word, so 0x8002 is version 2. A word without that bit counts as
	// version 0 and is refused like those above 3.
	const uint16 version = (word & 0x8000) ? (uint16)(word & 0x7FFF) : 0;
	if(version < 1 || version > 3) {
		dbg->fatal("factory_field_group_reader_t::read_node()", "unknown version %i", word & 0xFF);
	}
	static const uint32 needed[] = { 0, 11, 10, 12 };
	if(!p.require(needed[version], "factory_field_group_reader_t::read_node()", version)) {
		return nullptr;
	}

	field_group_desc_t *desc = new field_group_desc_t();
	// Version 1 mixes the values of the group and of its single field class in one node. The byte
	// at 2 shifts the following words to odd offsets, which is why 11 bytes are needed. The class
	// gets fixed values for what the node lacks.
	if(version == 1) {
		field_class_desc_t *fc = new field_class_desc_t();
		fc->snow_image = p.get_uint8_at(2);
		desc->probability = factory_desc_t::rescale_probability(p.get_uint16_at(3));
		fc->production = p.get_uint16_at(5);
		desc->max_fields = p.get_uint16_at(7);
		desc->min_fields = p.get_uint16_at(9);
		desc->field_classes = 1;
		fc->capacity = 0;
		fc->spawn_weight = 1000;
		dbg->message("factory_field_group_reader_t::read_node()",
			"version=%i, probability=%i, fields: max=%i / min=%i / start=%i, field classes=%i, storage=%i, field_prod=%i, chance=%i, has_snow=%i",
			version, desc->probability, desc->max_fields, desc->min_fields, desc->start_fields, desc->field_classes,
			fc->capacity, fc->production, fc->spawn_weight, fc->snow_image);
		// An earlier old group that was never completed keeps its class.
		pending_group = desc;
		// The images are not attached yet, so the pair waits for register_obj. There is room for
		// one pair: a version 1 group must be registered before the next one is read.
		pending_class = fc;
		return desc;
	}

	desc->probability = factory_desc_t::rescale_probability(p.get_uint16_at(2));
	desc->max_fields = p.get_uint16_at(4);
	desc->min_fields = p.get_uint16_at(6);
	// Version 3 puts the start count at 8 and so moves the class count to 10.
	if(version == 2) {
		desc->field_classes = p.get_uint16_at(8);
	}
	else {
		desc->start_fields = p.get_uint16_at(8);
		desc->field_classes = p.get_uint16_at(10);
	}
	dbg->message("factory_field_group_reader_t::read_node()",
		"version=%i, probability=%i, fields: max=%i / min=%i / start=%i, field classes=%i",
		version, desc->probability, desc->max_fields, desc->min_fields, desc->start_fields, desc->field_classes);
	return desc;
}


void factory_field_group_reader_t::register_obj(obj_desc_t *&data)
{
	field_group_desc_t *group = static_cast<field_group_desc_t *>(data);
	if(group == pending_group && pending_class) {
		// The built-in class takes the images; the group keeps the class.
		// The child array itself moves, so references waiting in its slots
		// still find them.
		field_class_desc_t *fc = pending_class;
		fc->children = group->children;
		fc->child_count = group->child_count;
		// The class had no node of its own, so its type is set by hand.
		fc->node_type = obj_ffldclass;
		// The old array now belongs to the class and must not be freed here. The new one has a
		// single slot, matching the field_classes of 1 set when the group was read.
		group->children = new obj_desc_t *[1];
		group->children[0] = fc;
		group->child_count = 1;
		// Cleared so that a later group allocated at the same address is not mistaken for this
		// one.
		pending_group = nullptr;
		pending_class = nullptr;
	}
	else {
		// Classes the node does not have are not counted.
		group->field_classes = (uint16)group->clamp_child_count(group->field_classes);
	}
}


obj_desc_t *factory_field_class_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 word = p.get_uint16_at(0);
	if(word != 0x8001) {
		dbg->fatal("factory_field_class_reader_t::read_node()", "unknown version %i", word & 0xFF);
	}
	if(!p.require(9, "factory_field_class_reader_t::read_node()", 1)) {
		return nullptr;
	}
	field_class_desc_t *desc = new field_class_desc_t();
	desc->snow_image = p.get_uint8_at(2);
	desc->production = p.get_uint16_at(3);
	desc->capacity = p.get_uint16_at(5);
	desc->spawn_weight = p.get_uint16_at(7);
	dbg->message("factory_field_class_reader_t::read_node()", "version=%i, has_snow=%i, production=%i, capacity=%i, spawn_weight=%i",
		1, desc->snow_image, desc->production, desc->capacity, desc->spawn_weight);
	return desc;
}
