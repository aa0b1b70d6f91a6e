#ifndef KELDEPOT_H
#define KELDEPOT_H

#include "obj/gebaeude.h"
#include "tpl/slist_tpl.h"

// A company's building tile on a way where vehicles are bought, kept and
// put together into convoys. One class per waytype; the depot's waytype is
// its building's.
class depot_t : public gebaeude_t
{
public:
	depot_t(koord3d pos, player_t *owner, const building_tile_desc_t *tile);
	~depot_t() override;

	// Every depot, in order of creation.
	static const slist_tpl<depot_t *> &get_depot_list() { return all_depots; }

private:
	static slist_tpl<depot_t *> all_depots;
};


class bahndepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return bahndepot; }
	const char *get_name() const override { return "Bahndepot"; }
};

class strassendepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return strassendepot; }
	const char *get_name() const override { return "Strassendepot"; }
};

class schiffdepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return schiffdepot; }
	const char *get_name() const override { return "Schiffdepot"; }
};

class airdepot_t : public depot_t
{
public:
	using depot_t::depot_t;
	typ get_typ() const override { return airdepot; }
	const char *get_name() const override { return "Hangar"; }
};

class monoraildepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return monoraildepot; }
	const char *get_name() const override { return "Monoraildepot"; }
};

class tramdepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return tramdepot; }
	const char *get_name() const override { return "Tramdepot"; }
};

class maglevdepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return maglevdepot; }
	const char *get_name() const override { return "Maglevdepot"; }
};

class narrowgaugedepot_t : public bahndepot_t
{
public:
	using bahndepot_t::bahndepot_t;
	typ get_typ() const override { return narrowgaugedepot; }
	const char *get_name() const override { return "Narrowgaugedepot"; }
};

#endif
