#ifndef KELSKIN_H
#define KELSKIN_H

// The registry of the pakset's interface and symbol images. A slot stays
// null until a pak provides its skin; a missing required one is fatal.

class skin_desc_t;

// The registry of the pakset's interface and symbol images, one static slot
// per expected skin; a slot is null while no pak provided its skin. Menu
// skins of other names are kept as extra objects for the menu
// configuration. Smoke and field skins are not kept here.
class skinverwaltung_t
{
public:
	skinverwaltung_t() = delete;

	enum skintyp_t { nothing = 0, menu = 1, cursor = 2, symbol = 3, misc = 4 };

	// Enters a skin in the slot of its name; false for a cursor or symbol
	// skin of no known name.
	static bool register_desc(skintyp_t type, const skin_desc_t *desc);

	// Whether every required skin of the type is there; a missing one is a
	// fatal error naming it.
	static bool successfully_loaded(skintyp_t type);

	// The newest extra menu skin whose name agrees with `name` in the first
	// `len` characters (any for 0), or null.
	static const skin_desc_t *get_extra(const char *name, int len);

	// Empties every slot and the extra objects (tests).
	static void reset();

	static const skin_desc_t *button;
	static const skin_desc_t *round_button;
	static const skin_desc_t *check_button;
	static const skin_desc_t *posbutton;
	static const skin_desc_t *scrollbar;
	static const skin_desc_t *divider;
	static const skin_desc_t *editfield;
	static const skin_desc_t *listbox;
	static const skin_desc_t *back;
	static const skin_desc_t *gadget;
	static const skin_desc_t *tool_icons_general;
	static const skin_desc_t *tool_icons_simple;
	static const skin_desc_t *tool_icons_dialoge;
	static const skin_desc_t *tool_icons_toolbars;
	static const skin_desc_t *bauigelsymbol;
	static const skin_desc_t *cursor_general;
	static const skin_desc_t *belegtzeiger;
	static const skin_desc_t *seasons_icons;
	static const skin_desc_t *message_options;
	static const skin_desc_t *color_options;
	static const skin_desc_t *logosymbol;
	static const skin_desc_t *neujahrsymbol;
	static const skin_desc_t *neueweltsymbol;
	static const skin_desc_t *flaggensymbol;
	static const skin_desc_t *meldungsymbol;
	static const skin_desc_t *electricity;
	static const skin_desc_t *intown;
	static const skin_desc_t *passengers;
	static const skin_desc_t *mail;
	static const skin_desc_t *goods;
	static const skin_desc_t *ribi_arrow;
	static const skin_desc_t *senke;
	static const skin_desc_t *pumpe;
	static const skin_desc_t *construction_site;
	static const skin_desc_t *fussweg;
	static const skin_desc_t *tunnel_texture;
	static const skin_desc_t *biglogosymbol;
	static const skin_desc_t *mouse_cursor;
	static const skin_desc_t *zughaltsymbol;
	static const skin_desc_t *autohaltsymbol;
	static const skin_desc_t *schiffshaltsymbol;
	static const skin_desc_t *bushaltsymbol;
	static const skin_desc_t *airhaltsymbol;
	static const skin_desc_t *monorailhaltsymbol;
	static const skin_desc_t *maglevhaltsymbol;
	static const skin_desc_t *narrowgaugehaltsymbol;
	static const skin_desc_t *tramhaltsymbol;
	static const skin_desc_t *networksymbol;
	static const skin_desc_t *timelinesymbol;
	static const skin_desc_t *fastforwardsymbol;
	static const skin_desc_t *pausesymbol;
	static const skin_desc_t *station_type;
	static const skin_desc_t *toolbar_background;
	static const skin_desc_t *compass_iso;
	static const skin_desc_t *compass_map;

private:
	struct extra_t
	{
		const skin_desc_t *desc;
		extra_t *next;
	};
	static extra_t *extra_obj;
};

#endif
