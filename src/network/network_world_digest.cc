// The world digest of network debugging: an FNV-1a hash per tile and
// block, compared at each check. It reads the world and changes nothing.

#include "network_world_digest.h"

#include <algorithm>
#include <unordered_map>

#include "memory_rw.h"
#include "../kelconvoi.h"
#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelobj.h"
#include "../kelware.h"
#include "../bauer/goods_manager.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../player/finance.h"
#include "../player/kelplay.h"
#include "../utils/log.h"
#include "../vehicle/vehicle.h"

// Reduces a whole world to one 64-bit hash plus one byte per block of tiles, so that two instances
// can tell whether they differ and roughly where. record() has compute() build the summary and
// keeps it in a ring by sync step; compare_with_server() later looks up the same step there and
// holds the server's summary against it. The 64-bit hash decides whether the worlds differ, and
// the block bytes only serve to name a place. The ring and the reported flag are shared static
// state, which clear() resets together.
bool network_world_digest_t::enabled = false;

namespace {

// FNV-1a over the bytes of values.
struct fnv_t
{
	// compute() reads this out and puts it back, to carry one hash on over several factories.
	uint64 h = 1469598103934665603ull;
	void add(const void *data, size_t n)
	{
		const uint8 *p = static_cast<const uint8 *>(data);
		for(size_t i = 0; i < n; i++) {
			h = (h ^ p[i]) * 1099511628211ull;
		}
	}
	// Hashes the value as it lies in memory, so its width and the machine's byte order enter the
	// result. Padding inside a struct would enter too, hence values go in one by one.
	template<class T> void add(T v) { add(&v, sizeof(v)); }
};

// Step 130 goes to slot 130 % 64 = 2 and replaces step 66 there.
const uint32 RING = 64;
network_world_digest_t::summary_t ring[RING];
bool reported = false;

void add_packet(fnv_t &d, const ware_t &w)
{
	d.add(w.get_index());
	d.add(w.get_menge());
	d.add((uint8)w.get_to_factory());
	d.add(w.get_ziel().get_id());
	d.add(w.get_zwischenziel().get_id());
	d.add(w.get_zielpos().x);
	d.add(w.get_zielpos().y);
}

void add_storage(fnv_t &d, const vector_tpl<ware_production_t> &slots)
{
	// The count marks where a list ends: without it, two inputs and one output could hash like one
	// input and two outputs.
	d.add(slots.get_count());
	for(const ware_production_t &p : slots) {
		d.add(p.type ? (uint16)p.type->get_index() : (uint16)0xFFFF);
		d.add(p.stock);
		d.add(p.shipment_size);
		d.add(p.round_robin_offset);
		d.add(p.weighted_sum_storage);
		d.add(p.get_stat(0, ware_production_t::IN_TRANSIT));
	}
}

// The goods waiting at a stop, counted on its base tile.
void add_waiting_goods(fnv_t &d, const haltestelle_t &halt)
{
	for(uint8 c = 0; c <= goods_manager_t::get_max_catg_index(); c++) {
		if(const vector_tpl<ware_t> *goods = halt.get_warray(c)) {
			d.add(c);
			for(const ware_t &w : *goods) {
				add_packet(d, w);
			}
		}
		// With a highest index of 255, c++ would wrap to 0 and the loop would never end.
		if(c == 255) {
			break;
		}
	}
}

// The stocks of a factory, counted on its origin tile.
void add_factory(fnv_t &d, const fabrik_t &fab)
{
	add_storage(d, fab.get_input());
	add_storage(d, fab.get_output());
}

uint8 fold(uint64 h)
{
	// The result is the XOR of all eight bytes of h: 0x0102 gives 3. Different hashes can share a
	// byte, so equal block bytes do not prove equal blocks.
	h ^= h >> 32;
	h ^= h >> 16;
	h ^= h >> 8;
	return (uint8)h;
}

}


void network_world_digest_t::set_enabled(bool on)
{
	enabled = on;
	// Cleared on either change, so that no record from an earlier period is compared.
	clear();
}


uint64 network_world_digest_t::tile_digest(const karte_t *world, koord k)
{
	fnv_t d;
	d.add(world->lookup_hgt(k));
	const planquadrat_t *square = world->access(k);
	if(square == nullptr) {
		return d.h;
	}
	for(uint8 b = 0; b < square->get_boden_count(); b++) {
		const grund_t *gr = square->get_boden_bei(b);
		d.add((sint16)gr->get_typ());
		d.add(gr->get_hoehe());
		d.add((uint8)gr->get_grund_hang());
		const halthandle_t halt = gr->get_halt();
		// A stop can cover several tiles; the test for its base tile counts its goods once.
		if(halt.is_bound() && halt->get_basis_pos3d() == gr->get_pos()) {
			add_waiting_goods(d, *halt);
		}
		// Objects enter in list order, so the same objects in another order give another digest.
		for(uint8 n = 0; n < gr->obj_count(); n++) {
			const obj_t *obj = gr->obj_bei(n);
			if(obj == nullptr) {
				continue;
			}
			const obj_t::typ t = obj->get_typ();
			// The cursor and smoke are each instance's own.
			if(t == obj_t::zeiger || t == obj_t::wolke || t == obj_t::sync_wolke || t == obj_t::async_wolke) {
				continue;
			}
			d.add((sint16)t);
			d.add(obj->get_owner_nr());
			d.add(obj->get_xoff());
			d.add(obj->get_yoff());
			if(obj->is_moving()) {
				if(const vehicle_t *v = dynamic_cast<const vehicle_t *>(obj)) {
					d.add(v->get_total_cargo());
					for(const ware_t &w : v->get_cargo()) {
						add_packet(d, w);
					}
				}
			}
		}
	}
	return d.h;
}


network_world_digest_t::summary_t network_world_digest_t::compute(const karte_t *world, uint32 sync_step)
{
	summary_t s;
	s.sync_step = sync_step;
	const koord size = world->get_size();
	const sint32 w = size.x > 0 ? size.x : 0, h = size.y > 0 ? size.y : 0;
	sint32 side = 1;
	// Takes the smallest side that fits, rounding partial blocks up: a 100 x 100 map has 10000
	// single tiles, too many, while side 2 gives 50 x 50 = 2500 blocks.
	while(((w + side - 1) / side) * ((h + side - 1) / side) > MAX_BLOCKS) {
		side++;
	}
	s.block_side = (uint16)side;
	s.blocks_x = (uint16)((w + side - 1) / side);
	s.blocks_y = (uint16)((h + side - 1) / side);
	std::vector<uint64> block_hash((size_t)s.blocks_x * s.blocks_y, 1469598103934665603ull);
	// The stocks of a factory count on its origin tile.
	std::unordered_map<uint32, uint64> factories;
	for(const fabrik_t *fab : world->get_fab_list()) {
		const koord k = fab->get_pos().get_2d();
		if(k.x >= 0 && k.y >= 0 && k.x < w && k.y < h) {
			fnv_t d;
			const uint32 at = (uint32)k.y * (uint32)w + (uint32)k.x;
			const auto known = factories.find(at);
			// Factories with the same origin tile are chained into one hash in list order, instead
			// of the last replacing the others.
			if(known != factories.end()) {
				d.h = known->second;
			}
			add_factory(d, *fab);
			factories[at] = d.h;
		}
	}

	fnv_t whole;
	whole.add(size.x);
	whole.add(size.y);
	for(sint16 y = 0; y < h; y++) {
		for(sint16 x = 0; x < w; x++) {
			uint64 t = tile_digest(world, koord(x, y));
			if(!factories.empty()) {
				const auto f = factories.find((uint32)y * (uint32)w + (uint32)x);
				if(f != factories.end()) {
					t = (t ^ f->second) * 1099511628211ull;
				}
			}
			whole.add(t);
			uint64 &b = block_hash[(size_t)(y / side) * s.blocks_x + (size_t)(x / side)];
			// Only tiles enter the blocks. Edge heights, convoys and balances enter the whole hash
			// alone, so a difference there names no tile.
			b = (b ^ t) * 1099511628211ull;
		}
	}
	// The heights of the south and east edges belong to no tile. Under
	// water they are not kept: a savegame holds a water tile's north corner
	// only, and loading lays its edge corners at that height.
	const auto edge_height = [&](koord corner, koord tile) {
		const planquadrat_t *square = world->access(tile);
		const grund_t *gr = square ? square->get_kartenboden() : nullptr;
		if(gr == nullptr || !gr->is_water()) {
			whole.add(world->lookup_hgt(corner));
		}
	};
	for(sint16 x = 0; x <= w; x++) {
		// The corner at x = w belongs to the last tile, w - 1. This loop includes that corner, so
		// the next one stops before y = h.
		edge_height(koord(x, (sint16)h), koord((sint16)std::min<sint32>(x, w - 1), (sint16)(h - 1)));
	}
	for(sint16 y = 0; y < h; y++) {
		edge_height(koord((sint16)w, y), koord((sint16)(w - 1), y));
	}
	for(const convoihandle_t &cnv : world->convoys()) {
		if(!cnv.is_bound()) {
			continue;
		}
		const koord3d pos = cnv->get_pos();
		whole.add(pos.x);
		whole.add(pos.y);
		whole.add(pos.z);
		whole.add((sint32)cnv->get_state());
	}
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		const player_t *player = world->get_player(i);
		// The flag ties a balance to its slot; without it, a company in slot 2 would hash like one
		// in slot 3.
		whole.add((uint8)(player != nullptr));
		if(player) {
			whole.add(player->get_finance()->get_account_balance());
		}
	}
	s.whole = whole.h;
	s.blocks.resize(block_hash.size());
	for(size_t i = 0; i < block_hash.size(); i++) {
		s.blocks[i] = fold(block_hash[i]);
	}
	return s;
}


void network_world_digest_t::summary_t::rdwr(memory_rw_t *rw, uint32 bytes_left)
{
	// The sync step is not part of these 14 bytes: whoever reads a summary must set it before
	// compare_with_server().
	const uint32 fixed = 8 + 2 + 2 + 2;
	if(rw->is_loading()) {
		block_side = 0;
		// Must come first, as bytes_left - fixed below is unsigned and would wrap around.
		if(bytes_left < fixed) {
			return;
		}
	}
	else if(!is_valid()) {
		return;
	}
	uint32 lo = (uint32)whole, hi = (uint32)(whole >> 32);
	rw->rdwr_long(lo);
	rw->rdwr_long(hi);
	rw->rdwr_short(block_side);
	rw->rdwr_short(blocks_x);
	rw->rdwr_short(blocks_y);
	const uint32 n = (uint32)blocks_x * blocks_y;
	if(rw->is_loading()) {
		whole = (uint64)hi << 32 | lo;
		// Checked before the resize, so that a bad count allocates nothing.
		if(block_side == 0 || n > MAX_BLOCKS || n > bytes_left - fixed) {
			block_side = 0;
			return;
		}
		blocks.resize(n);
	}
	if(n > 0) {
		rw->rdwr(blocks.data(), n);
	}
	if(rw->is_overflow()) {
		block_side = 0;
	}
}


koord network_world_digest_t::first_difference(const summary_t &a, const summary_t &b)
{
	if(!a.is_valid() || !b.is_valid() || a.block_side != b.block_side || a.blocks_x != b.blocks_x
		|| a.blocks_y != b.blocks_y || a.blocks.size() != b.blocks.size()) {
		return koord::invalid;
	}
	for(size_t i = 0; i < a.blocks.size(); i++) {
		if(a.blocks[i] != b.blocks[i]) {
			// With 50 blocks in a row and side 2, block 53 is column 3, row 1, and starts at tile
			// 6,2.
			return koord((sint16)((i % a.blocks_x) * a.block_side), (sint16)((i / a.blocks_x) * a.block_side));
		}
	}
	return koord::invalid;
}


void network_world_digest_t::record(const karte_t *world, uint32 sync_step)
{
	ring[sync_step % RING] = compute(world, sync_step);
}


const network_world_digest_t::summary_t *network_world_digest_t::recorded(uint32 sync_step)
{
	// The slot may hold a step 64 apart, so the step is compared; an unused slot has step 0 and is
	// told from a real step 0 by is_valid(). The pointer holds good only until the slot is
	// overwritten or cleared.
	const summary_t &s = ring[sync_step % RING];
	return s.is_valid() && s.sync_step == sync_step ? &s : nullptr;
}


void network_world_digest_t::clear()
{
	for(summary_t &s : ring) {
		s = summary_t();
	}
	reported = false;
}


bool network_world_digest_t::compare_with_server(const summary_t &server)
{
	const summary_t *own = recorded(server.sync_step);
	// False also means that nothing could be compared, not only that the worlds agree.
	if(!server.is_valid() || own == nullptr || own->whole == server.whole) {
		return false;
	}
	if(!reported) {
		reported = true;
		const koord k = first_difference(server, *own);
		if(k == koord::invalid) {
			dbg->warning("network_world_digest_t", "world differs from the server's at sync_step=%u (no tile differs)",
				(unsigned)server.sync_step);
		}
		else if(own->block_side == 1) {
			dbg->warning("network_world_digest_t", "world differs from the server's at sync_step=%u, first at tile %s",
				(unsigned)server.sync_step, k.get_str());
		}
		else {
			dbg->warning("network_world_digest_t",
				"world differs from the server's at sync_step=%u, first in the %ux%u tiles from tile %s",
				(unsigned)server.sync_step, (unsigned)own->block_side, (unsigned)own->block_side, k.get_str());
		}
	}
	return true;
}
