// Map labels: their place in the world's label list and their tile text.

#include "label.h"

#include <algorithm>

#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../descriptor/skin_desc.h"
#include "../ifc/window_services.h"
#include "../player/kelplay.h"

// Keeps the world's label list and the tile texts in step with the label objects. A label built in
// play enters the list at once in its constructor. A loaded one only queues its position in
// finish_rd, and finish_loaded_labels later moves the whole queue into the list. The destructor
// takes position and text away again.
std::mutex label_t::add_label_mutex;
vector_tpl<koord> label_t::loaded;

namespace {

grund_t *surface_at(koord k)
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *plan = welt ? welt->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

} // namespace


label_t::label_t(loadsave_t *file) : obj_t()
{
	rdwr(file);
}


label_t::label_t(koord3d pos_, player_t *player, const char *text) : obj_t(pos_)
{
	set_owner(player);
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	welt->get_label_list().append_unique(pos_.get_2d());
	listed = true;
	if(grund_t *gr = surface_at(pos_.get_2d())) {
		if(text) {
			gr->set_text(text);
		}
		player_t::book_construction_costs(player, welt->get_settings().get_cost_buy_land(), pos_.get_2d(), ignore_wt);
	}
}


label_t::~label_t()
{
	karte_t *welt = karte_t::world;
	// A label that was read but never finished has listed false and leaves here, so it cannot
	// remove a position that another label entered.
	if(welt == nullptr || welt->is_destroying() || !listed) {
		return;
	}
	const koord k = get_pos().get_2d();
	welt->get_label_list().remove(k);
	if(grund_t *gr = surface_at(k)) {
		const halthandle_t halt = gr->get_halt();
		if(halt.is_bound() && halt->get_basis_pos3d() == gr->get_pos()) {
			// The text is the stop's name.
			return;
		}
		gr->set_text(nullptr);
	}
}


image_id label_t::get_image() const
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *plan = welt ? welt->access(get_pos().get_2d()) : nullptr;
	const grund_t *gr = plan ? plan->get_boden_in_hoehe(get_pos().z) : nullptr;
	if(gr == nullptr || gr->obj_bei(0) != this || skinverwaltung_t::belegtzeiger == nullptr) {
		return NO_IMAGE;
	}
	return skinverwaltung_t::belegtzeiger->get_image_id(0);
}


void label_t::finish_rd()
{
	std::lock_guard<std::mutex> lock(add_label_mutex);
	loaded.append(get_pos().get_2d());
	listed = true;
}


void label_t::finish_loaded_labels()
{
	vector_tpl<koord> positions;
	{
		// The queue is copied and emptied under the lock, so sorting and writing to the grounds
		// run without it.
		std::lock_guard<std::mutex> lock(add_label_mutex);
		positions = loaded;
		loaded.clear();
	}
	// The loading threads report in any order; the map order does not
	// depend on them.
	std::sort(positions.begin(), positions.end(), [](const koord &a, const koord &b) {
		// Rows come first: (5,1) sorts before (2,3) because 1 < 3, and x decides only within one
		// row.
		return a.y != b.y ? a.y < b.y : a.x < b.x;
	});
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	for(const koord &k : positions) {
		welt->get_label_list().append_unique(k);
		grund_t *gr = surface_at(k);
		// Only a null text is replaced, so a text that was loaded with the tile survives.
		if(gr && gr->get_text() == nullptr) {
			gr->set_text("");
		}
	}
}


void label_t::show_info()
{
	window_services().open_label_window(this);
}
