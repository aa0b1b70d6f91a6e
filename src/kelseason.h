#ifndef KELSEASON_H
#define KELSEASON_H

// The season pass's summary of squares it may skip. A summary only saves
// work: the pass must give the same result and the same random draws
// without it.

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelmem.h"
#include "keltypes.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "obj/groundobj.h"

class baum_t;
class grund_t;
class karte_t;
class obj_t;
class planquadrat_t;

// Whether the running world's season table wants reports (it knows
// squares); false while it knows nothing.
extern bool season_reports_wanted;

// What the season pass knows of the squares of one world.
//
// Per square: when its only ground holds nothing but trees of its height
// showing one season (or nothing at all), static ground objects, ways and
// objects whose checks do nothing (season_kind_of), the first month one of
// the trees sows or dies, and what the ground's image was last made from. While that holds
// and no tree of it is due, walking its trees changes nothing but the
// season they show.
//
// Per block of 32 squares in the pass's order: a bit per square to walk,
// and for the squares whose bit is clear (passable squares) the earliest
// month a tree of theirs is due, the snowlines for which their grounds'
// kept images hold, and the kinds of their static ground objects with the
// look their pictures were made under: while the pass's look gives every
// such kind the same picture, their checks change nothing. The trees of a passable square do not keep a season of
// their own: they are marked to follow their block (baum_t::get_season),
// showing the season the block's snowline, world season and month of the
// year give their height and climate, the ones the pass last brought to
// the block. So a pass over a block whose passable squares nothing makes
// due writes the block's figures once and walks only the squares whose
// bit is set, in their order, and every random draw happens as before.
//
// Every change that could touch a square (a ground or a standing object
// made, moved or destroyed, a ground's height, slope or image, the square's
// climate or water height) reports it: the square's trees take their
// block's season as their own first, then its bit is set. A rotation, a
// map resize, the table switched or a clock set back likewise give every
// following tree its season first. A world torn down leaves the table
// stale: its trees go, and the next pass starts from nothing known. Main
// thread only.
class season_squares_t
{
public:
	struct square_t
	{
		// The square's ground when it was summed up; null: walk it in full.
		const grund_t *ground = nullptr;
		// The first world month in which one of its trees sows or dies.
		uint32 due = 0;
		uint8 trees = 0;
		// Static ground objects beside the trees.
		uint8 ground_objects = 0;
		// The season its trees show; seasons_mixed once they may show
		// another since the summing up.
		uint8 tree_season = 0;
		static constexpr uint8 seasons_mixed = 0xFF;
		sint8 z = 0;
		// The square's only ground when the pass last renewed its image (null:
		// nothing known), its kind (a ground keeps its kind while it lives),
		// and for plain land what the image was made from (image_key) and
		// the image then made.
		const grund_t *image_ground = nullptr;
		uint32 image_key = 0;
		image_id image = 0;
		uint8 kind = ground_other;
		// Ways of its ground (a snowline crossing them has their square
		// walked), whether some show an image, and whether those lie in snow
		// (all alike, or the square is not summed up).
		uint8 ways = 0;
		bool ways_shown = false;
		bool ways_snowy = false;
		// Its ground is a foundation hidden by the one building tile on it,
		// whose check would change nothing (gebaeude_t::season_settled);
		// nothing else stands on it.
		bool building = false;

		// The square summed up: its ground gr of height z, the month due,
		// its trees (showing season tree_season) and the rest, no building.
		void sum_up(const grund_t *gr, uint32 due_month, uint8 tree_count, uint8 objects, uint8 season, sint8 height,
			uint8 way_count, bool shown, bool snowy)
		{
			building = false;
			ground = gr;
			due = due_month;
			trees = tree_count;
			ground_objects = objects;
			tree_season = season;
			z = height;
			ways = way_count;
			ways_shown = shown;
			ways_snowy = snowy;
		}
	};
	enum : uint8 { ground_other = 0, ground_plain = 1, ground_water = 2 };

	static constexpr uint32 block_shift = 5;
	static constexpr uint32 block_size = 1u << block_shift;

	// What the trees of a block follow.
	struct look_t
	{
		sint16 line = 0;
		uint8 world_season = 0;
		uint8 month = 0;
		bool operator==(const look_t &o) const { return memcmp(this, &o, sizeof(*this)) == 0; }
		uint8 tree_season(sint16 z, uint8 cl) const;
	};

	static_assert(sizeof(look_t) == 4, "a look is compared as its bytes");

	struct block_t
	{
		// A set bit: the square is walked as the pass walks any square.
		uint32 walk = ~0u;
		// The earliest month a tree of a passable square sows or dies (the
		// figures of squares no longer passable may stay in: they only make
		// the pass look closer).
		uint32 due = 0;
		// Every passable plain ground's kept image is the one of a snowline
		// in [line_lo, line_hi].
		sint16 line_lo = -32768, line_hi = 32767;
		look_t look;
		// The static ground objects of passable squares: their kinds (by
		// index, bit k for kind k < 32), the squares holding them, the
		// heights of those below the arctic, and what their pictures were
		// last made under (all of them under the same, at the pass's last
		// visit of the block).
		uint32 ground_kinds = 0;
		uint32 ground_squares = 0;
		sint8 ground_lo = 127, ground_hi = -128;
		groundobj_look_t ground_look;
	};

	// Everything a plain ground's image depends on beside the pakset's
	// tiles, in one word.
	static uint32 image_key(sint8 z, uint8 slope, uint8 cl, sint8 water, bool snowy)
	{
		return (uint32)(uint8)z | (uint32)slope << 8 | (uint32)(cl & 7) << 16 | (uint32)(snowy ? 8 : 0) << 16 | (uint32)(uint8)water << 24;
	}
	static bool key_snowy(uint32 key) { return (key >> 19) & 1; }
	static sint8 key_height(uint32 key) { return (sint8)(uint8)key; }

	// Makes the table fit the world and its month: a new world, another map
	// size or a clock set back start from nothing known. No size: the world
	// is torn down (the table turns stale, its trees still read it as they go).
	void prepare(karte_t *world, uint32 width, uint32 height, uint32 month);

	square_t &operator[](uint32 i) { return squares[i]; }
	block_t &block(uint32 b) { return blocks[b]; }
	// The due months of a block's squares side by side, as they were when
	// each became passable; a square to walk holds the latest month.
	const uint32 *block_dues(uint32 b) const { return dues.data() + ((size_t)b << block_shift); }
	// Of a block's due months (squares to walk hold the latest month): a bit
	// for each square due by month now, and the earliest month after it
	// (0xFFFFFFFF when there is none).
	static void block_due_months(const uint32 *dues, uint32 now, uint32 &due_now, uint32 &due);
	// block_due_months eight months at a time, on processors that have the
	// instructions for it (wide_due_reads): the bits of the squares due by
	// now in the low word, the earliest month after it in the high one. Out
	// of line, as only a function of its own may use them.
	static uint64 block_due_months_wide(const uint32 *dues, uint32 now);
	// Whether this processor has block_due_months_wide's instructions.
	static bool wide_due_reads();
	// The least of a block's due months (a learning's block takes its
	// passable squares' earliest so); block_least_due_wide the same with
	// the instructions of block_due_months_wide.
	static uint32 block_least_due(const uint32 *dues);
	static uint32 block_least_due_wide(const uint32 *dues);
	void set_due(uint32 i, uint32 due) { dues[i] = due; }
	// Whether the square looks likely to be left be this month, for
	// prefetching only.
	bool likely_left(uint32 i, uint32 now) const { return squares[i].ground && now < squares[i].due; }

	// Drops what is known of the square at k, if it belongs to the world.
	void changed(const karte_t *world, koord k)
	{
		if(world == owner && !stale && k.x >= 0 && k.y >= 0 && (uint32)k.x < width && (uint32)k.y < height) {
			const uint32 i = (uint32)k.x + (uint32)k.y * width;
			square_t &known = squares[i];
			known.ground = nullptr;
			known.image_ground = nullptr;
			mark(i);
		}
	}
	// The objects of the square at k changed: what is known of its
	// objects goes, what is known of its ground's image stays (no object
	// takes part in a ground's image).
	void objects_changed(const karte_t *world, koord k)
	{
		if(world == owner && !stale && k.x >= 0 && k.y >= 0 && (uint32)k.x < width && (uint32)k.y < height) {
			const uint32 i = (uint32)k.x + (uint32)k.y * width;
			squares[i].ground = nullptr;
			mark(i);
		}
	}
	// The square at k must be walked again (its summary may still hold).
	void look_again(const karte_t *world, koord k)
	{
		if(world == owner && !stale && k.x >= 0 && k.y >= 0 && (uint32)k.x < width && (uint32)k.y < height) {
			mark((uint32)k.x + (uint32)k.y * width);
		}
	}
	// Sets the square's bit; a passable square's trees first take the
	// season they show as their own.
	// Grounds renew their images on the map pass's threads, each thread its
	// own squares: the bits of a block are set atomically.
	void mark(uint32 i)
	{
		const block_t &b = blocks[i >> block_shift];
		const uint32 bit = 1u << (i & (block_size - 1));
		// Most reports find the square marked already: that test alone is
		// inline, so that a report needs no frame of its own.
		if(!(__atomic_load_n(&b.walk, __ATOMIC_RELAXED) & bit)) {
			mark_clear(i);
		}
	}

	// Renews the image of passable square i's ground for snowline line
	// (the other side of the one its kept image was made for) and keeps
	// the square passable; false when the renewal reported more than the
	// image, and the square is marked to be walked.
	bool renew_passable_image(uint32 i, const planquadrat_t &square, sint8 water, sint16 line);

	// Learns the squares of a world just built or loaded, as a pass that
	// walked all of them under the world's present look would leave them
	// (its ground's image, the trees it holds): a square whose only ground
	// is plain land or water, holding nothing but trees of its height that
	// show that look's season and none due, static ground objects showing
	// that look's picture, ways and objects whose checks do nothing, turns
	// passable, its trees following their block; every
	// other square is walked by the next pass as one it knows nothing of. The grounds' and trees' images must be
	// the ones their inputs give now (the load's finishing pass and the
	// world's building make them so). Does nothing while the table is off.
	// The squares are learnt block by block on the world's map pass
	// threads (learn_band, from karte_t::season_learn_band).
	void learn(karte_t *world);
	// Learns the blocks whose first square lies in the band (those a
	// finishing pass learnt already excepted).
	void learn_band(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);

	// learn for a loaded world, inside its finishing pass, while each
	// chunk's grounds and trees are still in the cache. begin_learning,
	// before the pass, makes the table ready under the world's look (false
	// while the table is off; reports stay off, the pass's own changes are
	// what it learns); learn_chunk, on the pass's thread, learns the blocks
	// lying wholly in a chunk (or one row of it) whose squares are
	// finished; after the pass,
	// learn_rest learns the blocks across chunks and turns reports on; at
	// the end of the load, end_learning learns again the blocks a report
	// touched since (or the whole map, should the look have changed), so
	// that the table is the one learn would give then.
	bool begin_learning(karte_t *world);
	// A load may ready the buffers its table will need before the squares
	// are read: ready_buffers_for takes, where the table's squares, due
	// months and blocks must grow for a map of w x h, new buffers that
	// nothing uses yet (begin_learning takes them); fault_in_step faults in
	// the next huge page of them (the blocks' small pages too) and says
	// whether any is left (its argument is the table, for
	// loadsave_t::set_wait_work), so that the kernel clears them where the
	// loading thread waits for its file, not in the pass.
	void ready_buffers_for(uint32 w, uint32 h);
	static bool fault_in_step(void *table);
	void learn_chunk(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	void learn_rest(karte_t *world);
	void end_learning(karte_t *world);
	// Whether a learning begun by begin_learning runs.
	bool learning_in_pass() const { return learning.world != nullptr && !chunk_learnt.empty(); }
	// A report of the square at k of the running world while a load's
	// learning waits for its end: its block is learnt again then.
	void note_report(const karte_t *world, koord k)
	{
		if(recording && world == owner && k.x >= 0 && k.y >= 0 && (uint32)k.x < width && (uint32)k.y < height) {
			__atomic_fetch_or(&chunk_learnt[((uint32)k.x + (uint32)k.y * width) >> block_shift], block_touched, __ATOMIC_RELAXED);
		}
	}

	// mark for the pass's own look at passable square i, whose only ground
	// is gr: its objects are the trees and ground objects it was summed up
	// with, all of them whole.
	void mark_passable(uint32 i, grund_t *gr, uint8 cl);
	// mark_passable for a passable square of nothing but trees whose walk
	// follows at once in this block's pass (the walk with
	// objlist_t::check_season_following): its trees go on following their
	// block until then; the walk or its fallback gives them the season they
	// showed under the block's look before the pass.
	void mark_following(uint32 i)
	{
		block_t &b = blocks[i >> block_shift];
		dues[i] = 0xFFFFFFFFu;
		__atomic_fetch_or(&b.walk, 1u << (i & (block_size - 1)), __ATOMIC_RELAXED);
	}

	// The season a tree marked to follow its block shows.
	uint8 followed_season(koord3d pos) const;

	// A tree about to be sown onto gr, the only ground of square i of a
	// world of w x h squares (its height z, of climate cl), to show season
	// s as its own, the one the world's look now gives it, and to sow in
	// month due: when the square is passable and its block's look gives
	// the tree season s, the tree joins the square's summary (its trees,
	// their season and due month, the block's due month), as a report and
	// the walk and fold after it would leave them; true, and the tree is to
	// follow the block and be listed without a report
	// (objlist_t::add_tree_unreported). False changes nothing. Inline: the
	// sowing asks it of nearly every tree it plants.
	bool sown_tree_joins(const karte_t *world, uint32 w, uint32 h, uint32 i, const grund_t *gr, sint8 z, uint8 cl, uint8 s,
		const look_t &world_look, uint32 due);

	// Every following tree of the table's world takes the season it shows
	// as its own, and the table knows nothing until the next pass: before
	// the world turns or changes its size.
	void forget(const karte_t *world);

	// Off, the pass walks every square in full (to compare against); a
	// change forgets every summary.
	bool is_enabled() const { return enabled; }
	void set_enabled(bool on);

	// Squares whose trees the pass left be, grounds whose image it kept
	// on a snowline pass, squares it passed over in blocks without
	// looking at them, passable squares whose image it renewed without a
	// walk, and squares it knew nothing of whose trees it gave their
	// season without their checks, for tests and measurements.
	uint64 left_be = 0;
	uint64 images_kept = 0;
	uint64 passed_over = 0;
	uint64 renewed_in_place = 0;
	uint64 quiet_walks = 0;
	// Squares learn made passable.
	uint64 learnt = 0;
	// Passable squares whose ground objects renewed their pictures in
	// place.
	uint64 ground_renewals = 0;
	// Due squares of trees walked while their trees followed the block.
	uint64 walked_following = 0;
	// Sown trees that joined a passable square's summary.
	uint64 sown_joined = 0;

	// The animals of every world (their check renews their image on every
	// pass, also where the pass passes over a square).
	void animal_came(obj_t *animal) { animals.push_back(animal); }
	void animal_went(obj_t *animal);
	const std::vector<obj_t *> &get_animals() const { return animals; }

	// The one table of the running world (never destroyed, so that objects
	// outliving the program's statics may still report to it).
	static season_squares_t &the_table()
	{
		static season_squares_t *table = made = new season_squares_t();
		return *table;
	}
	// The table for a report, without the_table's check of its one-time
	// making: only while season_reports_wanted, which only the made table
	// sets.
	static season_squares_t &reporting_table() { return *made; }

private:
	// Only the_table makes one.
	season_squares_t() = default;
	// Set once by the_table's making.
	static inline season_squares_t *made = nullptr;

	// The trees of passable square i take the season they show.
	void keep_own_seasons(uint32 i);
	// mark for a square whose bit is clear.
	[[gnu::noinline]] void mark_clear(uint32 i);
	void keep_all_own_seasons();

	// Learns block b; the squares it made passable.
	uint32 learn_block(uint32 b);
	// What every block of a learning pass learns under.
	struct learning_t
	{
		karte_t *world = nullptr;
		look_t look;
		groundobj_look_t ground_look;
		uint64 passable = 0;
	} learning;
	// Of a learning in the finishing pass: a byte a block, set once the
	// block is learnt (each written by the one thread learning it).
	std::vector<uint8, huge_allocator_t<uint8>> chunk_learnt;
	// Bit 7 of a block's byte: a report touched the block after the pass;
	// the low bits: the squares its learning made passable, plus one.
	static constexpr uint8 block_touched = 0x80;
	bool recording = false;
	// Ends a load's learning, finished or not.
	void drop_learning()
	{
		learning.world = nullptr;
		recording = false;
		chunk_learnt.clear();
	}
	// Learns block b again from nothing known; the squares it made passable.
	uint32 relearn_block(uint32 b);
	// Look and ground look a learning began under still hold.
	bool look_holds(const karte_t *world) const;

	// On huge pages (thousands of small page faults otherwise), and the
	// pass reads them all over. A load's sizing (resize) leaves the new
	// elements as the memory holds them: each block's learning writes its
	// squares, block and due months whole before anything reads them, so
	// the first load of a process writes none of their 11 MB on the
	// loading thread; their pages are faulted in where it waits for its
	// file (ready_buffers_for, fault_in_step), the rest by the pass's
	// threads as they learn. Every other way of filling them (assign)
	// writes its values.
	template<class T> struct sized_allocator_t : huge_allocator_t<T>
	{
		static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
			"an element left as the memory holds it must need no construction");
		template<class U> struct rebind
		{
			using other = sized_allocator_t<U>;
		};
		sized_allocator_t() = default;
		template<class U> sized_allocator_t(const sized_allocator_t<U> &) {}
		template<class U> void construct(U *) noexcept {}
		template<class U, class... A> void construct(U *p, A &&...args)
		{
			::new((void *)p) U(std::forward<A>(args)...);
		}
	};
	std::vector<square_t, sized_allocator_t<square_t>> squares;
	std::vector<block_t, sized_allocator_t<block_t>> blocks;
	std::vector<uint32, sized_allocator_t<uint32>> dues;
	// Buffers ready_buffers_for took (empty, only their capacity counts)
	// and the bytes of them fault_in_step has faulted in.
	std::vector<square_t, sized_allocator_t<square_t>> ready_squares;
	std::vector<uint32, sized_allocator_t<uint32>> ready_dues;
	std::vector<block_t, sized_allocator_t<block_t>> ready_blocks;
	size_t ready_faulted = 0;
	std::vector<obj_t *> animals;
	karte_t *owner = nullptr;
	uint32 width = 0, height = 0;
	uint32 month = 0;
	bool enabled = true;
	bool stale = true;
};

// What the season pass may take for an object's check_season: a tree's and
// a ground object's follow the look; a way's changes its snow alone (once a
// snowline crosses its height); a standing object of the other kinds here
// changes nothing whatever the look; moving things change nothing or are
// animals, which the pass checks from its list of them.
enum class season_kind_t : uint8 { other, tree, ground_object, way, inert, moving };
// Inline: the pass asks it of every object of every square it sums up.
inline season_kind_t season_kind_of(const obj_t *o)
{
	if(o->is_moving()) {
		return season_kind_t::moving;
	}
	switch(o->get_typ()) {
		case obj_t::baum:
			return season_kind_t::tree;
		case obj_t::groundobj:
			return season_kind_t::ground_object;
		case obj_t::way:
			return season_kind_t::way;
		// Signs, signals, power lines and their transformers, pillars, way
		// objects and fields keep the check every object has: it does
		// nothing.
		case obj_t::signal:
		case obj_t::roadsign:
		case obj_t::leitung:
		case obj_t::pumpe:
		case obj_t::senke:
		case obj_t::pillar:
		case obj_t::wayobj:
		case obj_t::field:
			return season_kind_t::inert;
		default:
			return season_kind_t::other;
	}
}

// A ground or an object was made or destroyed at k in the running world.
void season_square_changed(koord k);
// An object came onto or went from a square at k of the running world.
void season_objects_changed(koord k);
// A ground's image at k was set anew (its summary may still hold).
void season_ground_image_changed(koord k);
// A square of the running world changed its climate.
void season_plan_square_changed(const planquadrat_t *square);
// An animal was made or destroyed.
void season_animal_came(obj_t *animal);
void season_animal_went(obj_t *animal);

// The image season a tree of height z in climate cl shows now.
uint8 tree_season_at(sint16 z, uint8 cl);

// The same for a world of that snowline, season and month of the year (the
// pass reads them once for all its squares).
inline uint8 tree_season_in(sint16 z, uint8 cl, sint16 snowline, uint8 world_season, sint32 month_of_year)
{
	if(z >= snowline || cl == arctic_climate) {
		return 4;
	}
	if(world_season == 0 && z + 1 >= snowline) {
		return month_of_year < 6 ? 3 : 1;
	}
	return world_season & 7;
}

inline uint8 season_squares_t::look_t::tree_season(sint16 z, uint8 cl) const
{
	return tree_season_in(z, cl, line, world_season, month);
}

inline bool season_squares_t::sown_tree_joins(const karte_t *world, uint32 w, uint32 h, uint32 i, const grund_t *gr, sint8 z,
	uint8 cl, uint8 s, const look_t &world_look, uint32 due)
{
	// The table's squares are the world's while it is not stale.
	if(world != owner || stale || w != width || h != height || i >= w * h) {
		return false;
	}
	block_t &b = blocks[i >> block_shift];
	square_t &known = squares[i];
	// A square to walk takes the report (its walk sums it up anew).
	if((b.walk >> (i & (block_size - 1)) & 1) || known.ground != gr || known.z != z || known.trees == 0xFF) {
		return false;
	}
	// Its trees show the season of the block's look; the new one must show
	// it too, or it would show another until the pass comes. The world's
	// look gives it s.
	if(!(b.look == world_look) && b.look.tree_season(z, cl) != s) {
		return false;
	}
	known.trees++;
	known.tree_season = s;
	known.due = due < known.due ? due : known.due;
	dues[i] = due < dues[i] ? due : dues[i];
	b.due = due < b.due ? due : b.due;
	sown_joined++;
	return true;
}

// Inline: the pass reads the months of every block with a tree due.
[[gnu::always_inline]] inline void season_squares_t::block_due_months(const uint32 *dues, uint32 now, uint32 &due_now, uint32 &due)
{
#if defined(__SSE2__)
	// Unsigned comparisons as signed ones of figures moved by 2^31. The
	// months after now are the ones whose distance d - now - 1 does not wrap
	// around (it stays under 2^32 - 1 - now), and the least such distance is
	// the least of all distances taken unsigned: the ones that wrap lie
	// above every other. The distance moved by 2^31 is d less now + 1 moved
	// by 2^31, one subtraction.
	const __m128i next_b = _mm_set1_epi32((int)((now + 1) ^ 0x80000000u));
	const __m128i limit_b = _mm_set1_epi32((int)((0xFFFFFFFFu - now) ^ 0x80000000u));
	__m128i later[season_squares_t::block_size / 4];
	__m128i best = _mm_set1_epi32(INT32_MAX);
	// Unrolled, the masks stay in registers until they are packed.
#pragma GCC unroll 8
	for(uint32 v = 0; v < season_squares_t::block_size / 4; v++) {
		__m128i d;
		memcpy(&d, dues + 4 * v, sizeof(d));
		const __m128i dist = _mm_sub_epi32(d, next_b);
		later[v] = _mm_cmpgt_epi32(limit_b, dist);
		const __m128i less = _mm_cmpgt_epi32(best, dist);
		best = _mm_or_si128(_mm_and_si128(less, dist), _mm_andnot_si128(less, best));
	}
	static_assert(season_squares_t::block_size == 32, "the masks of a block pack into two byte masks");
	const __m128i low = _mm_packs_epi16(_mm_packs_epi32(later[0], later[1]), _mm_packs_epi32(later[2], later[3]));
	const __m128i high = _mm_packs_epi16(_mm_packs_epi32(later[4], later[5]), _mm_packs_epi32(later[6], later[7]));
	due_now = ~((uint32)_mm_movemask_epi8(low) | (uint32)_mm_movemask_epi8(high) << 16);
	// The least of the four lanes, folded in registers: the upper pair onto
	// the lower, then the second lane onto the first.
	const auto least = [](__m128i a, __m128i b) {
		const __m128i less = _mm_cmpgt_epi32(a, b);
		return _mm_or_si128(_mm_and_si128(less, b), _mm_andnot_si128(less, a));
	};
	best = least(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
	best = least(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
	const uint32 dist = (uint32)_mm_cvtsi128_si32(best) ^ 0x80000000u;
	due = dist >= 0xFFFFFFFFu - now ? 0xFFFFFFFFu : dist + now + 1;
#else
	uint32 bits = 0, first = 0xFFFFFFFFu;
	for(uint32 k = 0; k < season_squares_t::block_size; k++) {
		const uint32 d = dues[k];
		bits |= (uint32)(d <= now) << k;
		first = d > now && d < first ? d : first;
	}
	due_now = bits;
	due = first;
#endif
}


#endif
