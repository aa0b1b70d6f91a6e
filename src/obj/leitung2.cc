// Power lines, their sources and consumers, and how lines join nets.

#include "leitung2.h"

#include "../kelfab.h"
#include "../kelplan.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/powernet.h"
#include "../dataobj/translator.h"
#include "../descriptor/imagelist_desc.h"
#include "../descriptor/skin_desc.h"
#include "../descriptor/way_desc.h"
#include "../player/kelplay.h"
#include "../tpl/vector_tpl.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

// Runs the power grid: lines find their neighbours, join them into nets, and choose their own
// directions and images. finish_rd puts a line on a net with verbinde and then links the
// directions; the destructor undoes this and floods the separated parts with new nets. Source and
// consumer transformers are lines too, and their set_net carries their supply or demand from net
// to net. Steps then turn the net's ratios into images, lamp times and energy, which is paid out
// once per period. Net changes run under verbinde_mutex and direction changes under
// calc_image_mutex.
uint8 leitung_t::FRACTION_PRECISION = 16;
std::mutex leitung_t::verbinde_mutex;
std::mutex leitung_t::calc_image_mutex;

slist_tpl<pumpe_t *> pumpe_t::pumpe_list;
std::mutex pumpe_t::pumpe_list_mutex;

slist_tpl<senke_t *> senke_t::senke_list;
std::mutex senke_t::senke_list_mutex;
uint32 senke_t::payment_timer = 0;

namespace {

// The length of a payment period in ticks, and the energy of one unit of
// money (energy is counted in 1/4096 MW times 1/16384 tick).
const uint32 PAYMENT_PERIOD = senke_t::PAYMENT_PERIOD;
const unsigned ENERGY_PER_UNIT_BITS = 11;

// Looks for the ground at exactly this height, not for the surface, so a tunnel and the land above
// it are told apart. Callers have to test for null.
grund_t *ground_at(const koord3d &k)
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *plan = welt ? welt->access(k.get_2d()) : nullptr;
	return plan ? plan->get_boden_in_hoehe(k.z) : nullptr;
}

// The directions in which a line on this ground may connect: along the
// slope of its way, along a bridge or tunnel mouth, else all four.
ribi_t::ribi get_powerline_ribi(const grund_t *gr)
{
	const slope_t::type way_slope = gr->get_weg_hang();
	if(way_slope != slope_t::flat) {
		return ribi_t::doppelr[ribi_type(way_slope)];
	}
	if(gr->ist_karten_boden() && (gr->ist_tunnel() || gr->ist_bruecke())) {
		return ribi_t::doppelr[ribi_type(gr->get_grund_hang())];
	}
	return ribi_t::all;
}

// The first power line or transformer on a ground.
leitung_t *power_object(const grund_t *gr)
{
	return gr->obj_liste().get_leitung();
}

void book_maintenance(player_t *owner, sint64 change)
{
	if(owner && change != 0) {
		owner->add_maintenance(change, powerline_wt);
	}
}

const settings_t *world_settings()
{
	return karte_t::world ? &karte_t::world->get_settings() : nullptr;
}

// A transformer's image: the skin's image of the state, with the snow
// variants at index + 2 when the skin has them.
image_id transformer_image(const skin_desc_t *skin, uint16 index, bool snowy)
{
	if(skin == nullptr) {
		return NO_IMAGE;
	}
	// Index 1 on a snowy tile becomes 3 with a skin of four images; a smaller skin keeps index 1.
	if(snowy && skin->get_count() >= 4) {
		index += 2;
	}
	return skin->get_image_id(index);
}

} // namespace


// --- power lines -------------------------------------------------------------

void leitung_t::init()
{
	image = NO_IMAGE;
	net = nullptr;
	desc = way_builder_t::leitung_desc;
	ribi = ribi_t::none;
	on_crossing = false;
}


// Transformers load through this constructor because rdwr asks get_typ(). Inside a base
// constructor that call would still answer leitung, and a line name would be read that
// transformers do not store.
leitung_t::leitung_t() : obj_t()
{
	init();
}


leitung_t::leitung_t(loadsave_t *file) : obj_t()
{
	init();
	rdwr(file);
}


leitung_t::leitung_t(koord3d pos_, player_t *owner, ribi_t::ribi dirs) : obj_t(pos_)
{
	init();
	ribi = dirs;
	set_owner(owner);
}


leitung_t::~leitung_t()
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr || welt->is_destroying() || net == nullptr) {
		// A line never finished (one the loader refused) joined no net and
		// booked nothing.
		return;
	}
	grund_t *gr = ground_at(get_pos());
	if(gr == nullptr) {
		return;
	}
	leitung_t *conn[4];
	const int neighbours = gimme_neighbours(conn);
	// The line has to leave the ground before the floods below, since gimme_neighbours finds lines
	// through the ground's object list. If it were still there, replace would walk through it and
	// join the parts again.
	gr->obj_remove(this);
	set_flag(not_on_map);

	{
		std::lock_guard<std::mutex> lock(verbinde_mutex);
		if(neighbours > 1) {
			// The first neighbour keeps the net; every further one floods a
			// new net of its own, so the parts still connected end up on
			// one net and the cut-off parts on others.
			bool first = true;
			for(leitung_t *n : conn) {
				if(n == nullptr) {
					continue;
				}
				if(first) {
					first = false;
					continue;
				}
				n->replace(new powernet_t());
			}
		}
	}
	{
		std::lock_guard<std::mutex> lock(calc_image_mutex);
		for(leitung_t *n : conn) {
			if(n) {
				n->calc_neighbourhood();
			}
		}
	}
	// The net is deleted only when no neighbouring line was found that could still point to it.
	if(neighbours == 0) {
		delete net;
		net = nullptr;
	}
	if(!gr->ist_tunnel() && desc) {
		// A line in a tunnel has its costs carried by the tunnel.
		book_maintenance(get_owner(), -(sint64)desc->get_maintenance());
	}
}


fabrik_t *leitung_t::suche_fab_4(koord pos)
{
	for(const koord &d : koord::nsew) {
		if(fabrik_t *fab = fabrik_t::get_fab(pos + d)) {
			return fab;
		}
	}
	return nullptr;
}


void leitung_t::cleanup(player_t *player)
{
	if(desc) {
		// Half the price is booked with the opposite sign: a price of 300 gives -150.
		player_t::book_construction_costs(player, desc->get_price() / -2, get_pos().get_2d(), powerline_wt);
	}
	mark_image_dirty(image, 0);
}


void leitung_t::rotate90()
{
	obj_t::rotate90();
	ribi = ribi_t::rotate90(ribi);
}


// A connection has to hold from both sides: ground, height and owner are checked so that each of
// two lines finds the other. Slot i belongs to direction ribi_t::nsew[i], which calc_neighbourhood
// relies on.
int leitung_t::gimme_neighbours(leitung_t **conn)
{
	for(int i = 0; i < 4; i++) {
		// The slots are cleared before any early return, so callers may loop over all four and
		// ignore the count.
		conn[i] = nullptr;
	}
	const grund_t *gr_base = ground_at(get_pos());
	if(gr_base == nullptr) {
		return 0;
	}
	const ribi_t::ribi allowed = get_powerline_ribi(gr_base);
	int count = 0;
	for(int i = 0; i < 4; i++) {
		const ribi_t::ribi dir = ribi_t::nsew[i];
		if(!(allowed & dir)) {
			continue;
		}
		grund_t *gr = nullptr;
		if(!gr_base->get_neighbour(gr, invalid_wt, dir)) {
			continue;
		}
		leitung_t *lt = power_object(gr);
		if(lt == nullptr) {
			continue;
		}
		// Off the surface, a line in a tunnel meets only lines in tunnels.
		if(!(gr_base->ist_karten_boden() && gr->ist_karten_boden()) && gr_base->ist_tunnel() != gr->ist_tunnel()) {
			continue;
		}
		// A line to the north is accepted only if its own ground allows south. Without this test a
		// flood could pass one way and not the other, and the net would depend on where it
		// started.
		if(!(get_powerline_ribi(gr) & ribi_t::backwards[dir])) {
			continue;
		}
		// One public side is enough, so two companies that both touch a public line end up on the
		// same net.
		const bool public_line = get_owner_nr() == 1 || lt->get_owner_nr() == 1;
		if(public_line || lt->get_owner() == get_owner()) {
			conn[i] = lt;
			count++;
		}
	}
	return count;
}


void leitung_t::replace(powernet_t *new_net)
{
	// The start is set here because the loop below sets only neighbours. Calls in this code hold
	// verbinde_mutex, as set_net may change the sums of two nets.
	if(net != new_net) {
		set_net(new_net);
	}
	// Each line is given the net when it is queued, so it is queued once.
	vector_tpl<leitung_t *> work;
	work.append(this);
	while(!work.empty()) {
		leitung_t *lt = work.back();
		work.remove_at(work.get_count() - 1);
		leitung_t *conn[4];
		lt->gimme_neighbours(conn);
		for(leitung_t *n : conn) {
			// A line already on the new net counts as done, and the walk does not go on behind it.
			// This also ends the walk in a ring.
			if(n && n->net != new_net) {
				n->set_net(new_net);
				work.append(n);
			}
		}
	}
}


// Works for lines finished in any order. A line reached by a neighbour's flood already has a net
// when its own turn comes, and then takes the second path, which pulls differing neighbours onto
// that net.
void leitung_t::verbinde()
{
	leitung_t *conn[4];
	gimme_neighbours(conn);
	if(net == nullptr) {
		powernet_t *found = nullptr;
		for(leitung_t *n : conn) {
			if(n && n->net) {
				found = n->net;
				break;
			}
		}
		if(found) {
			// The flood starts at this line, so it also merges the others: with neighbours on nets
			// A and B, the line takes A, and replace then carries A into all of B.
			replace(found);
		}
		else {
			set_net(new powernet_t());
		}
		return;
	}
	for(leitung_t *n : conn) {
		if(n && n->net != net) {
			n->replace(net);
		}
	}
}


// The caller holds calc_image_mutex, because neighbours are changed as well. It must run after
// verbinde, since only neighbours on the same net are linked.
void leitung_t::calc_neighbourhood()
{
	ribi = ribi_t::none;
	leitung_t *conn[4];
	gimme_neighbours(conn);
	for(int i = 0; i < 4; i++) {
		leitung_t *n = conn[i];
		if(n && n->net == net) {
			ribi |= ribi_t::nsew[i];
			// A neighbour only gains a direction here. It loses one when its own
			// calc_neighbourhood starts again from none, which is why the destructor calls that
			// for every neighbour.
			n->ribi |= ribi_t::backwards[ribi_t::nsew[i]];
			n->calc_image_locked();
		}
	}
	set_flag(dirty);
	calc_image_locked();
}


bool leitung_t::is_snowy() const
{
	const karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return false;
	}
	return get_pos().z >= welt->get_snowline() || welt->get_climate(get_pos().get_2d()) == arctic_climate;
}


void leitung_t::calc_image()
{
	// std::mutex is not recursive, so code that already holds it has to call calc_image_locked
	// instead.
	std::lock_guard<std::mutex> lock(calc_image_mutex);
	calc_image_locked();
}


// The order of the cases matters: bridges and tunnel mouths come first, then slopes, then
// crossings with a way, and only flat open ground looks at the directions.
void leitung_t::calc_image_locked()
{
	on_crossing = false;
	const grund_t *gr = ground_at(get_pos());
	if(gr == nullptr) {
		return;
	}
	const image_id old_back = get_image();
	const bool snowy = is_snowy();
	const uint8 season = snowy ? 1 : 0;
	const bool snow_lists = snowy && desc && desc->get_number_of_seasons() != 0;
	const imagelist_desc_t *diagonals = desc ? desc->get_child<imagelist_desc_t>(snow_lists ? 8 : 4) : nullptr;
	const slope_t::type way_slope = gr->get_weg_hang();

	if(desc == nullptr || gr->ist_bruecke() || (gr->ist_tunnel() && gr->ist_karten_boden())) {
		// Bridges and tunnel mouths draw the line themselves.
		image = NO_IMAGE;
	}
	else if(way_slope != slope_t::flat) {
		image = desc->get_slope_image_id(way_slope, season);
	}
	else if(const weg_t *way = gr->hat_wege() ? gr->get_weg(any_wt) : nullptr) {
		image = diagonals ? diagonals->get_image_id(way->get_ribi() == ribi_t::eastwest ? 0 : 1) : NO_IMAGE;
		// With this flag get_front_image hands out the image and get_image gives NO_IMAGE, so a
		// line over a way is drawn with the front images.
		on_crossing = true;
	}
	else if((ribi == ribi_t::northsouth || ribi == ribi_t::eastwest) && ((get_pos().x + get_pos().y) & 1)) {
		// Every other tile of a straight run shows the alternative image.
		const uint16 index = ribi == ribi_t::northsouth ? 2 : 3;
		image = diagonals && diagonals->get_count() > index ? diagonals->get_image_id(index) : NO_IMAGE;
	}
	else {
		image = desc->get_image_id(ribi, season);
	}
	if(get_image() != old_back) {
		mark_image_dirty(old_back, 0);
	}
}


void leitung_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	const uint64 demand = net ? net->get_demand() : 0;
	const uint64 supply = net ? net->get_supply() : 0;
	const uint32 usage = net ? net->get_normal_demand() : 0;
	buf.printf(translator::translate("Net ID: %p"), (const void *)net);
	buf.append("\n");
	// Power is counted in 1/4096 MW, so 8192 is shown as 2 MW.
	buf.printf(translator::translate("Demand: %.0f MW"), (double)(demand >> 12));
	buf.append("\n");
	buf.printf(translator::translate("Generation: %.0f MW"), (double)(supply >> 12));
	buf.append("\n");
	// The ratio is 16.16 fixed point: 32768 * 100 >> 16 shows 50 percent.
	buf.printf(translator::translate("Usage: %.0f %%"), (double)(((uint64)usage * 100) >> 16));
}


const char *leitung_t::is_deletable(const player_t *player)
{
	// Any player may remove a line owned by player number 1; calls without a player go through the
	// ordinary check.
	if(player && get_owner_nr() == 1) {
		return nullptr;
	}
	return obj_t::is_deletable(player);
}


// The record depends on the version: before 120004 it holds one extra number that is read and
// dropped, and from 102003 plain lines store the name of their descriptor. Transformers store no
// name and get the default one.
void leitung_t::rdwr(loadsave_t *file)
{
	file->start_tag("leitung_t");
	obj_t::rdwr(file);
	const uint32 v = file->get_version();
	if(v < 120004) {
		uint32 placeholder = 0;
		file->rdwr_long(placeholder);
	}
	if(get_typ() == leitung && v >= 102003) {
		if(file->is_saving()) {
			const char *name = desc ? desc->get_name() : "";
			file->rdwr_str(name);
		}
		else {
			char bname[128];
			bname[0] = 0;
			file->rdwr_str(bname, sizeof(bname));
			const way_desc_t *found = way_builder_t::get_desc(bname);
			if(found == nullptr) {
				// The name is tried as stored, then under its compatibility name. Only when both
				// fail is it reported as missing and the default line used.
				found = way_builder_t::get_desc(translator::compatibility_name(bname));
				if(found == nullptr) {
					karte_t::add_missing_paks(bname, karte_t::MISSING_WAY);
					found = way_builder_t::leitung_desc;
				}
				dbg->warning("leitung_t::rdwr()", "Unknown powerline %s replaced by %s", bname,
					found ? found->get_name() : "nothing");
			}
			desc = found;
		}
	}
	else if(file->is_loading()) {
		desc = way_builder_t::leitung_desc;
	}
	if(file->is_loading()) {
		// Nets are rebuilt from the lines after loading.
		set_net(nullptr);
	}
	file->end_tag("leitung_t");
}


// The net comes first, because calc_neighbourhood compares nets. The two mutexes are held one
// after the other, never together.
void leitung_t::finish_rd()
{
	{
		std::lock_guard<std::mutex> lock(verbinde_mutex);
		verbinde();
	}
	{
		std::lock_guard<std::mutex> lock(calc_image_mutex);
		calc_neighbourhood();
	}
	KEL_ASSERT(ground_at(get_pos()) != nullptr, "a power line is finished on its ground");
	if(desc) {
		book_maintenance(get_owner(), desc->get_maintenance());
	}
}


// Needs leitung_t::finish_rd before it, which sets the net and has released verbinde_mutex again.
// The factory pointer comes by reference, since each transformer class keeps its own.
void leitung_t::finish_transformer(fabrik_t *&fab)
{
	if(const settings_t *s = world_settings()) {
		// The setting is subtracted here and added back in the transformers' destructors, so the
		// two bookings cancel out.
		book_maintenance(get_owner(), -s->get_cost_maintain_transformer());
	}
	KEL_ASSERT(net != nullptr, "a finished transformer is on a net");
	// Factories are linked from the loading threads too.
	std::lock_guard<std::mutex> lock(verbinde_mutex);
	if(fab == nullptr) {
		// An underground transformer serves the factory above it.
		const grund_t *gr = ground_at(get_pos());
		fab = gr && gr->ist_karten_boden() ? suche_fab_4(get_pos().get_2d()) : fabrik_t::get_fab(get_pos().get_2d());
		if(fab) {
			fab->add_transformer_connected(this);
		}
	}
}


// --- source transformers -----------------------------------------------------

void pumpe_t::new_world()
{
	std::lock_guard<std::mutex> lock(pumpe_list_mutex);
	pumpe_list.clear();
}


void pumpe_t::step_all(uint32 delta_t)
{
	for(pumpe_t *p : pumpe_list) {
		p->step(delta_t);
	}
}


pumpe_t::pumpe_t(loadsave_t *file) : leitung_t(), fab(nullptr), power_supply(0)
{
	rdwr(file);
}


pumpe_t::pumpe_t(koord3d pos_, player_t *player) : leitung_t(pos_, player), fab(nullptr), power_supply(0)
{
	if(const settings_t *s = world_settings()) {
		player_t::book_construction_costs(player, s->get_cost_transformer(), pos_.get_2d(), powerline_wt);
	}
}


// Runs before the base destructor, so the supply leaves the net while power_supply still exists.
// The net pointer must stay set, because the base destructor returns early on null and would skip
// the split.
pumpe_t::~pumpe_t()
{
	if(fab) {
		fab->remove_transformer_connected(this);
		fab = nullptr;
	}
	if(net) {
		net->add_supply(-(sint64)power_supply);
	}
	{
		std::lock_guard<std::mutex> lock(pumpe_list_mutex);
		pumpe_list.remove(this);
	}
	if(const settings_t *s = world_settings()) {
		if(net) {
			// Booked when it was finished and joined its net.
			book_maintenance(get_owner(), s->get_cost_maintain_transformer());
		}
	}
}


// The old net loses exactly what the new one gains, so power_supply itself stays unchanged. Either
// net may be null.
void pumpe_t::set_net(powernet_t *new_net)
{
	if(net) {
		net->add_supply(-(sint64)power_supply);
	}
	leitung_t::set_net(new_net);
	if(net) {
		net->add_supply(power_supply);
	}
}


void pumpe_t::set_power_supply(uint32 supply)
{
	if(net) {
		// Only the difference is booked. The casts keep it signed: going from 500 to 200 has to
		// give -300, which would wrap around in uint32.
		net->add_supply((sint64)supply - (sint64)power_supply);
	}
	power_supply = supply;
}


uint32 pumpe_t::get_power_consumption() const
{
	return net ? net->get_normal_demand() : 0;
}


void pumpe_t::step(uint32 delta_t)
{
	if(delta_t == 0 || fab == nullptr) {
		return;
	}
	const image_id new_image = transformer_image(skinverwaltung_t::pumpe, power_supply != 0 ? 1 : 0, is_snowy());
	if(new_image != image) {
		image = new_image;
		set_flag(dirty);
	}
}


void pumpe_t::rdwr(loadsave_t *file)
{
	file->start_tag("pumpe_t");
	leitung_t::rdwr(file);
	if(file->get_version() >= 120004) {
		// leitung_t::rdwr has just cleared the net, so the value can be read straight into the
		// field; set_net adds it once the line joins a net. Older files leave it at 0.
		file->rdwr_long(power_supply);
	}
	file->end_tag("pumpe_t");
}


void pumpe_t::finish_rd()
{
	leitung_t::finish_rd();
	finish_transformer(fab);
	{
		std::lock_guard<std::mutex> lock(pumpe_list_mutex);
		pumpe_list.insert(this);
	}
	std::lock_guard<std::mutex> lock(calc_image_mutex);
	// The idle image without snow is a starting value. calc_image_locked does nothing for
	// transformers, so it stays until step picks another.
	image = transformer_image(skinverwaltung_t::pumpe, 0, false);
	on_crossing = false;
}


void pumpe_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	const uint32 usage = net ? net->get_normal_demand() : 0;
	buf.printf(translator::translate("Net ID: %p"), (const void *)net);
	buf.append("\n");
	buf.printf(translator::translate("Generation: %.0f MW"), (double)(power_supply >> 12));
	buf.append("\n");
	buf.printf(translator::translate("Usage: %.0f %%"), (double)(((uint64)usage * 100) >> 16));
	buf.append("\n");
}


// --- consumer transformers ---------------------------------------------------

void senke_t::static_rdwr(loadsave_t *file)
{
	if(file->get_version() >= 120004) {
		file->rdwr_long(payment_timer);
		// A damaged file must not leave a period that never ends.
		payment_timer %= PAYMENT_PERIOD;
	}
}


void senke_t::new_world()
{
	std::lock_guard<std::mutex> lock(senke_list_mutex);
	senke_list.clear();
	payment_timer = 0;
}


// Example: a timer at 10000 plus 500 ticks gives 10500, so everyone is paid and the timer goes on
// from 260. Each consumer steps before it is paid, so the energy of this step is included.
void senke_t::step_listed(uint32 delta_t)
{
	const uint32 t = payment_timer + delta_t;
	payment_timer = t % PAYMENT_PERIOD;
	for(senke_t *s : senke_list) {
		s->step(delta_t);
		if(t >= PAYMENT_PERIOD) {
			s->pay_revenue();
		}
	}
}


senke_t::senke_t(loadsave_t *file) :
	leitung_t(), fab(nullptr), anim_time(0), update_time(0), power_demand(0), energy(0)
{
	rdwr(file);
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().add(this);
	}
}


senke_t::senke_t(koord3d pos_, player_t *player) :
	leitung_t(pos_, player), fab(nullptr), anim_time(0), update_time(0), power_demand(0), energy(0)
{
	if(const settings_t *s = world_settings()) {
		player_t::book_construction_costs(player, s->get_cost_transformer(), pos_.get_2d(), powerline_wt);
	}
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().add(this);
	}
}


// Payment comes first, while owner and position are still valid; a remainder below one unit is
// lost. As with pumpe_t, the net pointer is left set for the base destructor.
senke_t::~senke_t()
{
	pay_revenue();
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
	}
	if(fab) {
		fab->remove_transformer_connected(this);
		fab = nullptr;
	}
	if(net) {
		net->add_demand(-(sint64)power_demand);
	}
	{
		std::lock_guard<std::mutex> lock(senke_list_mutex);
		senke_list.remove(this);
	}
	if(const settings_t *s = world_settings()) {
		if(net) {
			// Booked when it was finished and joined its net.
			book_maintenance(get_owner(), s->get_cost_maintain_transformer());
		}
	}
}


void senke_t::set_net(powernet_t *new_net)
{
	if(net) {
		net->add_demand(-(sint64)power_demand);
	}
	leitung_t::set_net(new_net);
	if(net) {
		net->add_demand(power_demand);
	}
}


void senke_t::set_power_demand(uint32 demand)
{
	if(net) {
		net->add_demand((sint64)demand - (sint64)power_demand);
	}
	power_demand = demand;
}


uint32 senke_t::get_power_satisfaction() const
{
	return net ? net->get_normal_supply() : 0;
}


void senke_t::step(uint32 delta_t)
{
	if(delta_t == 0 || fab == nullptr || net == nullptr) {
		return;
	}
	// demand (1/4096 MW) x ticks x share (1/65536): below 2^62 for any
	// step the world makes.
	energy += ((uint64)power_demand * delta_t * net->get_normal_supply()) >> 26;
}


// One unit of money takes 2048 energy: 5000 pays 2 and keeps 904 for the next period. Without an
// owner the whole units are dropped unpaid.
void senke_t::pay_revenue()
{
	if(energy < (1u << ENERGY_PER_UNIT_BITS)) {
		return;
	}
	if(player_t *owner = get_owner()) {
		owner->book_revenue((sint64)(energy >> ENERGY_PER_UNIT_BITS), get_pos().get_2d(), powerline_wt, 2);
	}
	energy &= (1u << ENERGY_PER_UNIT_BITS) - 1;
}


// The steps meet the linear part: 8192 gives 128 and 57344 gives 896 by the formula too. Between
// them 16384, a quarter, gives 256. From 57344 up to 65535 the value stays at 896, so only full
// supply lights the lamp without a break.
uint32 senke_t::lamp_threshold(uint32 s)
{
	if(s >= 65536) {
		return 1024;
	}
	if(s >= 57344) {
		return 896;
	}
	if(s > 8192) {
		return (uint32)(((uint64)s * 1024) / 65536);
	}
	return s > 0 ? 128 : 0;
}


sync_result senke_t::sync_step(uint32 delta_t)
{
	// The factory is linked in finish_rd, so that has to run before the first frame.
	if(fab == nullptr) {
		return SYNC_DELETE;
	}
	anim_time += delta_t;
	update_time += delta_t;
	// The image is chosen only after more than 64 ms have gathered. With frames of 40 ms the first
	// returns here, and the second reaches 80, updates the lamp and keeps 16.
	if(update_time <= 64) {
		return SYNC_OK;
	}
	// Wrapping below 1024 makes the thresholds exact at both ends: 1024 is always lit and 0 never.
	anim_time %= 1024;
	update_time %= 64;
	const uint32 threshold = lamp_threshold(net ? net->get_normal_supply() : 0);
	const image_id new_image = transformer_image(skinverwaltung_t::senke, anim_time < threshold ? 1 : 0, is_snowy());
	if(new_image != image) {
		image = new_image;
		set_flag(dirty);
	}
	return SYNC_OK;
}


void senke_t::rdwr(loadsave_t *file)
{
	file->start_tag("senke_t");
	leitung_t::rdwr(file);
	// Energy not yet paid is stored with the demand, so a payment period continues across saving
	// and loading.
	if(file->get_version() >= 120004) {
		sint64 e = (sint64)energy;
		file->rdwr_longlong(e);
		energy = (uint64)e;
		file->rdwr_long(power_demand);
	}
	file->end_tag("senke_t");
}


void senke_t::finish_rd()
{
	leitung_t::finish_rd();
	finish_transformer(fab);
	{
		std::lock_guard<std::mutex> lock(senke_list_mutex);
		senke_list.insert(this);
	}
	std::lock_guard<std::mutex> lock(calc_image_mutex);
	image = transformer_image(skinverwaltung_t::senke, 0, false);
	on_crossing = false;
}


void senke_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	const uint32 supplied = net ? net->get_normal_supply() : 0;
	buf.printf(translator::translate("Net ID: %p"), (const void *)net);
	buf.append("\n");
	buf.printf(translator::translate("Demand: %.0f MW"), (double)(power_demand >> 12));
	buf.append("\n");
	buf.printf(translator::translate("Supplied: %.0f %%"), (double)(((uint64)supplied * 100) >> 16));
	buf.append("\n");
}
