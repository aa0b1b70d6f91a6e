#ifndef KELDEPOT_H
#define KELDEPOT_H

// Depots, one class per waytype. Every change a player makes in a depot
// goes through a depot command so that it runs alike on every machine.

#include <string>

#include "kelconvoi.h"
#include "kelline.h"
#include "obj/gebaeude.h"
#include "tpl/slist_tpl.h"

class loadsave_t;
class vehicle_desc_t;
class vehicle_t;

// A company's building tile on a way where vehicles are bought, kept and
// put together into convoys. One class per waytype; the depot's waytype is
// its building's. Every change a player makes here arrives as a depot
// command (call_depot_tool), so that it runs alike on every machine.
class depot_t : public gebaeude_t
{
public:
	depot_t(koord3d pos, player_t *owner, const building_tile_desc_t *tile);
	// A depot read from a savegame: its building record, then its store.
	explicit depot_t(loadsave_t *file);
	// Deletes the vehicles still stored (they belong to no one else).
	~depot_t() override;

	depot_t(const depot_t &) = delete;
	depot_t &operator=(const depot_t &) = delete;

	// Every depot, in order of creation.
	static const slist_tpl<depot_t *> &get_depot_list() { return all_depots; }

	// The next (forward) or previous depot of a type and owner in the order
	// of positions (x + 8192 y, then height); null at either end.
	static depot_t *find_depot(koord3d pos, obj_t::typ type, const player_t *owner, bool forward);

	// --- what the kinds differ in ---
	virtual kelline_t::linetype get_line_type() const = 0;
	virtual const char *get_electrics_name() const { return "Electrics_tab"; }
	virtual const char *get_passenger_name() const { return "Pas_tab"; }
	virtual const char *get_zieher_name() const { return "Lokomotive_tab"; }
	virtual const char *get_haenger_name() const { return "Waggon_tab"; }
	// The vehicle picture cells of the depot window, in pixels.
	virtual int get_x_grid() const = 0;
	virtual int get_y_grid() const = 0;
	virtual int get_x_placement() const = 0;
	virtual int get_y_placement() const = 0;
	// The most vehicles a convoy assembled here may have.
	virtual unsigned get_max_convoi_length() const = 0;

	// --- commands ---
	// The command text of a letter for this depot: "letter,x,y,z,handle",
	// followed by "," and extra when extra is not null (also when empty).
	std::string depot_command_text(char command, convoihandle_t cnv, const char *extra) const;
	// Sends a command through the depot tool, as the active company of
	// this machine.
	void call_depot_tool(char command, convoihandle_t cnv, const char *extra);
	// Carries out a command letter for the company `player` (the tool has
	// checked it may act for the owner). Commands naming a convoy act only
	// on one standing in this depot, owned by its owner; others are
	// refused with a warning and change nothing.
	void execute_command(player_t *player, char command, convoihandle_t cnv, const char *extra, bool local);
	// Whether cnv stands in this depot, waiting, and belongs to its owner.
	bool holds_convoi(convoihandle_t cnv) const;

	// --- vehicles and convoys ---
	// A convoy drove in; with adjust_schedule its vehicles drop their cargo
	// and the depot's entry leaves its schedule.
	void convoi_arrived(convoihandle_t cnv, bool adjust_schedule);
	// Buys a vehicle into the store; the owner pays.
	vehicle_t *buy_vehicle(const vehicle_desc_t *desc);
	// Moves a stored vehicle into a convoy (a new one when cnv is unbound).
	void append_vehicle(convoihandle_t &cnv, vehicle_t *veh, bool at_front, bool local);
	// A new empty convoy of the owner, standing here.
	convoihandle_t add_convoi(bool local);
	// Vehicles of a convoy back into the store.
	void remove_vehicle(convoihandle_t cnv, int index);
	void remove_vehicles_to_end(convoihandle_t cnv, int index);
	// Sells a stored vehicle.
	void sell_vehicle(vehicle_t *veh);
	// The stored vehicle of a kind bought earliest (the first of equals) or
	// latest (the last of equals); null when there is none.
	vehicle_t *find_oldest_newest(const vehicle_desc_t *desc, bool newest);
	// Whether a copy of the convoy can be made from the store and the kinds
	// on sale.
	bool check_obsolete_inventory(convoihandle_t cnv);
	// A copy of a convoy standing here, from the store or bought; unbound on
	// failure.
	convoihandle_t copy_convoi(convoihandle_t cnv, bool local);
	// Breaks a convoy up: its vehicles go into the store, or are sold.
	bool disassemble_convoi(convoihandle_t cnv, bool sell);
	// Takes a convoy out of the depot's list.
	void remove_convoi(convoihandle_t cnv);
	// Sends a convoy into service; false, with a message when local, when
	// it cannot go.
	bool start_convoi(convoihandle_t cnv, bool local);
	// Tries every convoy; true when none is left.
	bool start_all_convoys();

	const slist_tpl<vehicle_t *> &get_vehicle_list() const { return stored_vehicles; }
	const slist_tpl<convoihandle_t> &get_convoy_list() const { return depot_convoys; }
	uint32 convoi_count() const { return depot_convoys.get_count(); }
	// The convoy at a place of the list, unbound outside it.
	convoihandle_t get_convoi(uint32 index) const;

	// The kinds of the depot's waytype in one sort order.
	const slist_tpl<const vehicle_desc_t *> &get_vehicle_type(uint8 sortkey) const;
	// Whether a kind is on sale now (or obsolete ones may be bought).
	bool is_buyable(const vehicle_desc_t *desc) const;

	uint32 get_vehicle_filter() const { return vehicle_filter; }
	void set_vehicle_filter(uint32 f) { vehicle_filter = f; }
	// The sort order of the depot window's vehicle lists.
	uint32 get_sortby() const { return sortby; }
	void set_sortby(uint32 s) { sortby = s; }
	linehandle_t get_preselected_line() const { return preselected_line; }
	void set_preselected_line(linehandle_t l) { preselected_line = l; }
	bool is_command_pending() const { return command_sent; }
	void set_command_pending() { command_sent = true; }
	void clear_command_pending() { command_sent = false; }

	// Hands every stored vehicle, in order, to another depot's store.
	void take_store_into(depot_t *other);

	// The depot record: the building, then the store.
	void rdwr(loadsave_t *file) override;
	// The store record: a count, then each vehicle's type id and record.
	void rdwr_vehikel(slist_tpl<vehicle_t *> &list, loadsave_t *file);

	const char *is_deletable(const player_t *player) override;
	void show_info() override;

	// Refreshes the depot's window, or every depot's.
	void update_win();
	static void update_all_win();
	static void new_month();

private:
	static slist_tpl<depot_t *> all_depots;

	slist_tpl<vehicle_t *> stored_vehicles;
	slist_tpl<convoihandle_t> depot_convoys;
	uint32 vehicle_filter = 1;
	uint32 sortby = 0;
	linehandle_t preselected_line;
	bool command_sent = false;

	// The chain of kinds that "a", "i" and "s" act on.
	void build_chain(char command, const vehicle_desc_t *desc, vector_tpl<const vehicle_desc_t *> &chain) const;
	void add_chain(char command, convoihandle_t cnv, const vehicle_desc_t *desc, bool local);
	void remove_chain(convoihandle_t cnv, const char *extra, bool to_end);
};


class bahndepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return bahndepot; }
	const char *get_name() const override { return "Bahndepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::trainline; }
	int get_x_grid() const override { return 24; }
	int get_y_grid() const override { return 24; }
	int get_x_placement() const override { return -25; }
	int get_y_placement() const override { return -28; }
	unsigned get_max_convoi_length() const override;
};

class strassendepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return strassendepot; }
	const char *get_name() const override { return "Strassendepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::truckline; }
	const char *get_electrics_name() const override { return "TrolleyBus_tab"; }
	const char *get_passenger_name() const override { return "Bus_tab"; }
	const char *get_zieher_name() const override { return "LKW_tab"; }
	const char *get_haenger_name() const override { return "Anhaenger_tab"; }
	int get_x_grid() const override { return 24; }
	int get_y_grid() const override { return 24; }
	int get_x_placement() const override { return -20; }
	int get_y_placement() const override { return -25; }
	unsigned get_max_convoi_length() const override;
};

class schiffdepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return schiffdepot; }
	const char *get_name() const override { return "Schiffdepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::shipline; }
	const char *get_passenger_name() const override { return "Ferry_tab"; }
	const char *get_zieher_name() const override { return "Schiff_tab"; }
	const char *get_haenger_name() const override { return "Schleppkahn_tab"; }
	int get_x_grid() const override { return 60; }
	int get_y_grid() const override { return 46; }
	int get_x_placement() const override { return -1; }
	int get_y_placement() const override { return -11; }
	unsigned get_max_convoi_length() const override;
};

class airdepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return airdepot; }
	const char *get_name() const override { return "Hangar"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::airline; }
	const char *get_passenger_name() const override { return "Flug_tab"; }
	const char *get_zieher_name() const override { return "aircraft_tab"; }
	int get_x_grid() const override { return 36; }
	int get_y_grid() const override { return 36; }
	int get_x_placement() const override { return -10; }
	int get_y_placement() const override { return -23; }
	unsigned get_max_convoi_length() const override;
};

class monoraildepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return monoraildepot; }
	const char *get_name() const override { return "Monoraildepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::monorailline; }
};

class tramdepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return tramdepot; }
	const char *get_name() const override { return "Tramdepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::tramline; }
};

class maglevdepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return maglevdepot; }
	const char *get_name() const override { return "Maglevdepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::maglevline; }
};

class narrowgaugedepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return narrowgaugedepot; }
	const char *get_name() const override { return "Narrowgaugedepot"; }
	kelline_t::linetype get_line_type() const override { return kelline_t::narrowgaugeline; }
};

#endif
