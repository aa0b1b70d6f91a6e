// The registry of the pakset's interface and symbol images, and the extra
// menu skins kept by name.

#include "kelskin.h"

#include <cstring>

#include "descriptor/skin_desc.h"
#include "utils/log.h"

// Skins are filed by type and name into static pointers. register_desc picks a table by type, and
// the table's entries hold the addresses of these pointers, so a name that matches sets the
// pointer itself. Cursor and symbol skins that match nothing get a second try in the table of
// optional names, while unmatched menu skins go onto a linked list that get_extra searches. Once
// the skins are registered, successfully_loaded checks one type's required pointers and fills in
// one substitute. reset returns everything to the empty state.
const skin_desc_t *skinverwaltung_t::button = nullptr;
const skin_desc_t *skinverwaltung_t::round_button = nullptr;
const skin_desc_t *skinverwaltung_t::check_button = nullptr;
const skin_desc_t *skinverwaltung_t::posbutton = nullptr;
const skin_desc_t *skinverwaltung_t::scrollbar = nullptr;
const skin_desc_t *skinverwaltung_t::divider = nullptr;
const skin_desc_t *skinverwaltung_t::editfield = nullptr;
const skin_desc_t *skinverwaltung_t::listbox = nullptr;
const skin_desc_t *skinverwaltung_t::back = nullptr;
const skin_desc_t *skinverwaltung_t::gadget = nullptr;
const skin_desc_t *skinverwaltung_t::tool_icons_general = nullptr;
const skin_desc_t *skinverwaltung_t::tool_icons_simple = nullptr;
const skin_desc_t *skinverwaltung_t::tool_icons_dialoge = nullptr;
const skin_desc_t *skinverwaltung_t::tool_icons_toolbars = nullptr;
const skin_desc_t *skinverwaltung_t::bauigelsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::cursor_general = nullptr;
const skin_desc_t *skinverwaltung_t::belegtzeiger = nullptr;
const skin_desc_t *skinverwaltung_t::seasons_icons = nullptr;
const skin_desc_t *skinverwaltung_t::message_options = nullptr;
const skin_desc_t *skinverwaltung_t::color_options = nullptr;
const skin_desc_t *skinverwaltung_t::logosymbol = nullptr;
const skin_desc_t *skinverwaltung_t::neujahrsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::neueweltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::flaggensymbol = nullptr;
const skin_desc_t *skinverwaltung_t::meldungsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::electricity = nullptr;
const skin_desc_t *skinverwaltung_t::intown = nullptr;
const skin_desc_t *skinverwaltung_t::passengers = nullptr;
const skin_desc_t *skinverwaltung_t::mail = nullptr;
const skin_desc_t *skinverwaltung_t::goods = nullptr;
const skin_desc_t *skinverwaltung_t::ribi_arrow = nullptr;
const skin_desc_t *skinverwaltung_t::senke = nullptr;
const skin_desc_t *skinverwaltung_t::pumpe = nullptr;
const skin_desc_t *skinverwaltung_t::construction_site = nullptr;
const skin_desc_t *skinverwaltung_t::fussweg = nullptr;
const skin_desc_t *skinverwaltung_t::tunnel_texture = nullptr;
const skin_desc_t *skinverwaltung_t::biglogosymbol = nullptr;
const skin_desc_t *skinverwaltung_t::mouse_cursor = nullptr;
const skin_desc_t *skinverwaltung_t::zughaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::autohaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::schiffshaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::bushaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::airhaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::monorailhaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::maglevhaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::narrowgaugehaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::tramhaltsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::networksymbol = nullptr;
const skin_desc_t *skinverwaltung_t::timelinesymbol = nullptr;
const skin_desc_t *skinverwaltung_t::fastforwardsymbol = nullptr;
const skin_desc_t *skinverwaltung_t::pausesymbol = nullptr;
const skin_desc_t *skinverwaltung_t::station_type = nullptr;
const skin_desc_t *skinverwaltung_t::toolbar_background = nullptr;
const skin_desc_t *skinverwaltung_t::compass_iso = nullptr;
const skin_desc_t *skinverwaltung_t::compass_map = nullptr;
// Head of a singly linked list, newest entry first; null when there are no extras. The nodes are
// allocated in register_desc and freed in reset.
skinverwaltung_t::extra_t *skinverwaltung_t::extra_obj = nullptr;

namespace {

// Ties a name to the pointer it fills. Tables of these carry no length: each ends with an entry
// whose slot is null, and every loop over them relies on it.
struct skin_slot_t
{
	const skin_desc_t **slot;
	const char *name;
};

// Button must stay first: successfully_loaded starts one entry further on, so a missing Button is
// not reported.
skin_slot_t menu_objekte[] = {
	{ &skinverwaltung_t::button, "Button" },
	{ &skinverwaltung_t::round_button, "Roundbutton" },
	{ &skinverwaltung_t::check_button, "Checkbutton" },
	{ &skinverwaltung_t::posbutton, "Posbutton" },
	{ &skinverwaltung_t::scrollbar, "Scrollbar" },
	{ &skinverwaltung_t::divider, "Divider" },
	{ &skinverwaltung_t::editfield, "Editfield" },
	{ &skinverwaltung_t::listbox, "Listbox" },
	{ &skinverwaltung_t::back, "Back" },
	{ &skinverwaltung_t::gadget, "Gadget" },
	{ &skinverwaltung_t::tool_icons_general, "GeneralTools" },
	{ &skinverwaltung_t::tool_icons_simple, "SimpleTools" },
	{ &skinverwaltung_t::tool_icons_dialoge, "DialogeTools" },
	{ &skinverwaltung_t::tool_icons_toolbars, "BarTools" },
	{ nullptr, nullptr }
};

// GeneralTools is also a name in the menu table; the type passed to register_desc decides which of
// the two pointers is set.
skin_slot_t cursor_objekte[] = {
	{ &skinverwaltung_t::bauigelsymbol, "Builder" },
	{ &skinverwaltung_t::cursor_general, "GeneralTools" },
	{ &skinverwaltung_t::belegtzeiger, "Marked" },
	{ nullptr, nullptr }
};

skin_slot_t symbol_objekte[] = {
	{ &skinverwaltung_t::seasons_icons, "Seasons" },
	{ &skinverwaltung_t::message_options, "MessageOptions" },
	{ &skinverwaltung_t::color_options, "ColorOptions" },
	{ &skinverwaltung_t::logosymbol, "Logo" },
	{ &skinverwaltung_t::neujahrsymbol, "NewYear" },
	{ &skinverwaltung_t::neueweltsymbol, "NewWorld" },
	{ &skinverwaltung_t::flaggensymbol, "Flags" },
	{ &skinverwaltung_t::meldungsymbol, "Message" },
	{ &skinverwaltung_t::electricity, "Electricity" },
	{ &skinverwaltung_t::intown, "InTown" },
	{ &skinverwaltung_t::passengers, "Passagiere" },
	{ &skinverwaltung_t::mail, "Post" },
	{ &skinverwaltung_t::goods, "Waren" },
	{ nullptr, nullptr }
};

// The order matters here: successfully_loaded skips the first three entries, so only Construction,
// Sidewalk and TunnelTexture are required. A new optional entry placed among the first three needs
// the offset there raised with it.
skin_slot_t misc_objekte[] = {
	{ &skinverwaltung_t::ribi_arrow, "RibiArrow" },
	{ &skinverwaltung_t::senke, "PowerDest" },
	{ &skinverwaltung_t::pumpe, "PowerSource" },
	{ &skinverwaltung_t::construction_site, "Construction" },
	{ &skinverwaltung_t::fussweg, "Sidewalk" },
	{ &skinverwaltung_t::tunnel_texture, "TunnelTexture" },
	{ nullptr, nullptr }
};

// Tried only for cursor and symbol skins their own table does not know. successfully_loaded does
// not look at this table, so these pointers may stay null after a load that passed the check.
skin_slot_t fakultative_objekte[] = {
	{ &skinverwaltung_t::biglogosymbol, "BigLogo" },
	{ &skinverwaltung_t::mouse_cursor, "Mouse" },
	{ &skinverwaltung_t::zughaltsymbol, "TrainStop" },
	{ &skinverwaltung_t::autohaltsymbol, "CarStop" },
	{ &skinverwaltung_t::schiffshaltsymbol, "ShipStop" },
	{ &skinverwaltung_t::bushaltsymbol, "BusStop" },
	{ &skinverwaltung_t::airhaltsymbol, "AirStop" },
	{ &skinverwaltung_t::monorailhaltsymbol, "MonorailStop" },
	{ &skinverwaltung_t::maglevhaltsymbol, "MaglevStop" },
	{ &skinverwaltung_t::narrowgaugehaltsymbol, "NarrowgaugeStop" },
	{ &skinverwaltung_t::tramhaltsymbol, "TramStop" },
	{ &skinverwaltung_t::networksymbol, "networksym" },
	{ &skinverwaltung_t::timelinesymbol, "timelinesym" },
	{ &skinverwaltung_t::fastforwardsymbol, "fastforwardsym" },
	{ &skinverwaltung_t::pausesymbol, "pausesym" },
	{ &skinverwaltung_t::station_type, "station_type" },
	{ &skinverwaltung_t::toolbar_background, "ToolsBackground" },
	{ &skinverwaltung_t::compass_iso, "CompassIso" },
	{ &skinverwaltung_t::compass_map, "CompassMap" },
	{ nullptr, nullptr }
};

// Stores desc under its name and returns true, or returns false and changes nothing when the skin
// has no name or the table does not list it. Names must match exactly, including case.
bool put_in_table(skin_slot_t *table, const skin_desc_t *desc)
{
	const char *name = desc->get_name();
	if(name == nullptr) {
		return false;
	}
	for(skin_slot_t *e = table; e->slot; e++) {
		if(strcmp(e->name, name) == 0) {
			// A duplicate is only logged: the skin registered last wins, and the one it replaces
			// is not deleted here.
			if(*e->slot) {
				dbg->message("register_desc()", "Notice: obj %s already defined", name);
			}
			*e->slot = desc;
			return true;
		}
	}
	return false;
}

} // namespace


// False comes back only for a cursor or symbol skin that neither its own table nor the optional
// one lists. For example, a cursor named Mouse misses cursor_objekte and then sets mouse_cursor,
// whereas a menu skin named Mouse becomes an extra.
bool skinverwaltung_t::register_desc(skintyp_t type, const skin_desc_t *desc)
{
	skin_slot_t *table = nullptr;
	switch(type) {
		case menu:   table = menu_objekte; break;
		case cursor: table = cursor_objekte; break;
		case symbol: table = symbol_objekte; break;
		case misc:   table = misc_objekte; break;
		// Types without a table count as handled, though nothing is stored for them.
		default:     return true;
	}
	if(put_in_table(table, desc)) {
		return true;
	}
	// A skin without a name gets this far too, since put_in_table refuses it; the log calls below
	// need a real string for it.
	const char *name = desc->get_name() ? desc->get_name() : "";
	switch(type) {
		case cursor:
		case symbol:
			return put_in_table(fakultative_objekte, desc);
		case menu:
			// The new node goes in front of the list. Nameless menu skins are added as well, which
			// is why get_extra has to test for a null name.
			extra_obj = new extra_t{ desc, extra_obj };
			dbg->message("skinverwaltung_t::register_desc()", "Extra object %s added.", name);
			return true;
		default:
			dbg->warning("skinverwaltung_t::register_desc()", "Spurious object '%s' loaded (will not be referenced anyway)!", name);
			return true;
	}
}


// Call it for a type after its skins are registered, as any required pointer still null is
// reported as fatal.
bool skinverwaltung_t::successfully_loaded(skintyp_t type)
{
	skin_slot_t *table = nullptr;
	const char *kind = nullptr;
	switch(type) {
		case nothing: return true;
		case menu:   table = menu_objekte + 1; kind = "menu"; break;
		case cursor: table = cursor_objekte; kind = "cursor"; break;
		case symbol: table = symbol_objekte; kind = "symbol"; break;
		case misc:
			table = misc_objekte + 3;
			kind = "misc";
			// This has to come before the check below, which would otherwise report TunnelTexture
			// as missing. If the sidewalk is missing too, the pointer stays null, and the loop
			// reaches Sidewalk first.
			if(tunnel_texture == nullptr) {
				// The sidewalk stands in for the tunnel texture.
				tunnel_texture = fussweg;
			}
			break;
		default: return false;
	}
	for(skin_slot_t *e = table; e->slot; e++) {
		if(*e->slot == nullptr) {
			dbg->fatal("successfully_loaded()", "%s-object %s not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***", kind, e->name);
		}
	}
	return true;
}


// Returns the first match from the head of the list, so among several matches the one added last
// wins; null if there is none.
const skin_desc_t *skinverwaltung_t::get_extra(const char *name, int len)
{
	for(extra_t *e = extra_obj; e; e = e->next) {
		const char *own = e->desc->get_name();
		// Only the first len characters count, so name need not end there, and a longer stored
		// name matches as well: "Foo" with len 3 finds "FooBar". A negative len matches nothing;
		// without that test the cast would turn it into a huge length.
		if(own && len >= 0 && strncmp(name, own, (size_t)len) == 0) {
			return e->desc;
		}
	}
	return nullptr;
}


// Afterwards a new set of skins can be registered without notices about duplicates. The table
// pointers are only set to null; the descriptors they pointed to are not deleted here.
void skinverwaltung_t::reset()
{
	for(skin_slot_t *table : { menu_objekte, cursor_objekte, symbol_objekte, misc_objekte, fakultative_objekte }) {
		for(skin_slot_t *e = table; e->slot; e++) {
			*e->slot = nullptr;
		}
	}
	while(extra_obj) {
		// The successor must be read before the node is deleted. The loop leaves extra_obj null,
		// so a second reset does no harm.
		extra_t *next = extra_obj->next;
		delete extra_obj;
		extra_obj = next;
	}
}
