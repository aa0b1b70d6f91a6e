// The season pass's summaries of squares and blocks, and the reports that
// keep them true.

#include "kelseason.h"

#include <sys/mman.h>

#include <cstdint>
#include <typeinfo>

#include "kelworld.h"
#include "kelplan.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "obj/baum.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define KEL_DUE_READS_WIDE 1
#include <immintrin.h>
#endif

bool season_reports_wanted = false;


// Four months at a time where SSE2 is there: unsigned minima as signed
// comparisons of figures moved by 2^31 (SSE2 has no unsigned minimum).
uint32 season_squares_t::block_least_due(const uint32 *dues)
{
#if defined(__SSE2__)
	static_assert(block_size == 32, "a block's months are eight groups of four");
	const __m128i bias = _mm_set1_epi32(INT32_MIN);
	__m128i best = _mm_set1_epi32(INT32_MAX);
#pragma GCC unroll 8
	for(uint32 v = 0; v < block_size / 4; v++) {
		__m128i d;
		memcpy(&d, dues + 4 * v, sizeof(d));
		d = _mm_xor_si128(d, bias);
		const __m128i less = _mm_cmpgt_epi32(best, d);
		best = _mm_or_si128(_mm_and_si128(less, d), _mm_andnot_si128(less, best));
	}
	const auto least = [](__m128i a, __m128i b) {
		const __m128i less = _mm_cmpgt_epi32(a, b);
		return _mm_or_si128(_mm_and_si128(less, b), _mm_andnot_si128(less, a));
	};
	best = least(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
	best = least(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
	return (uint32)_mm_cvtsi128_si32(best) ^ 0x80000000u;
#else
	uint32 due = 0xFFFFFFFFu;
	for(uint32 k = 0; k < block_size; k++) {
		due = dues[k] < due ? dues[k] : due;
	}
	return due;
#endif
}


#ifdef KEL_DUE_READS_WIDE
// The months' distances d - now - 1, taken unsigned as in
// block_due_months: a square is due by now where its distance wraps to
// 2^32 - 1 - now or above, and the least distance of all is the earliest
// later month's (those that wrap lie above every other). With unsigned
// minima and maxima nothing needs moving by 2^31.
__attribute__((target("avx2"))) uint64 season_squares_t::block_due_months_wide(const uint32 *dues, uint32 now)
{
	const __m256i next = _mm256_set1_epi32((int)(now + 1));
	const __m256i limit = _mm256_set1_epi32((int)(0xFFFFFFFFu - now));
	static_assert(block_size == 32, "a block's months are four groups of eight");
	const __m256i *const at = reinterpret_cast<const __m256i *>(dues);
	const __m256i d0 = _mm256_sub_epi32(_mm256_loadu_si256(at), next);
	const __m256i d1 = _mm256_sub_epi32(_mm256_loadu_si256(at + 1), next);
	const __m256i d2 = _mm256_sub_epi32(_mm256_loadu_si256(at + 2), next);
	const __m256i d3 = _mm256_sub_epi32(_mm256_loadu_si256(at + 3), next);
	// At or above the limit: its maximum with the limit is itself.
	const __m256i w0 = _mm256_cmpeq_epi32(_mm256_max_epu32(d0, limit), d0);
	const __m256i w1 = _mm256_cmpeq_epi32(_mm256_max_epu32(d1, limit), d1);
	const __m256i w2 = _mm256_cmpeq_epi32(_mm256_max_epu32(d2, limit), d2);
	const __m256i w3 = _mm256_cmpeq_epi32(_mm256_max_epu32(d3, limit), d3);
	const uint32 due_now = (uint32)_mm256_movemask_ps(_mm256_castsi256_ps(w0)) | (uint32)_mm256_movemask_ps(_mm256_castsi256_ps(w1)) << 8
		| (uint32)_mm256_movemask_ps(_mm256_castsi256_ps(w2)) << 16 | (uint32)_mm256_movemask_ps(_mm256_castsi256_ps(w3)) << 24;
	const __m256i best8 = _mm256_min_epu32(_mm256_min_epu32(d0, d1), _mm256_min_epu32(d2, d3));
	__m128i best = _mm_min_epu32(_mm256_castsi256_si128(best8), _mm256_extracti128_si256(best8, 1));
	best = _mm_min_epu32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
	best = _mm_min_epu32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
	const uint32 least = (uint32)_mm_cvtsi128_si32(best);
	const uint32 due = least >= 0xFFFFFFFFu - now ? 0xFFFFFFFFu : least + now + 1;
	return (uint64)due_now | (uint64)due << 32;
}


// Unsigned minima, eight months at a time.
__attribute__((target("avx2"))) uint32 season_squares_t::block_least_due_wide(const uint32 *dues)
{
	static_assert(block_size == 32, "a block's months are four groups of eight");
	const __m256i *const at = reinterpret_cast<const __m256i *>(dues);
	const __m256i best8 = _mm256_min_epu32(_mm256_min_epu32(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
		_mm256_min_epu32(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
	__m128i best = _mm_min_epu32(_mm256_castsi256_si128(best8), _mm256_extracti128_si256(best8, 1));
	best = _mm_min_epu32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
	best = _mm_min_epu32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
	return (uint32)_mm_cvtsi128_si32(best);
}


bool season_squares_t::wide_due_reads()
{
	static const bool wide = []() {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx2") != 0;
	}();
	return wide;
}
#else
uint32 season_squares_t::block_least_due_wide(const uint32 *dues)
{
	return block_least_due(dues);
}


uint64 season_squares_t::block_due_months_wide(const uint32 *dues, uint32 now)
{
	uint32 due_now = 0, due = 0xFFFFFFFFu;
	block_due_months(dues, now, due_now, due);
	return (uint64)due_now | (uint64)due << 32;
}


bool season_squares_t::wide_due_reads()
{
	return false;
}
#endif


void season_squares_t::prepare(karte_t *world, uint32 w, uint32 h, uint32 m)
{
	if(w == 0 || h == 0) {
		// The trees going with the world may still read their blocks.
		stale = true;
		season_reports_wanted = false;
		// A load's learning that did not come to its end goes with it, and
		// buffers readied for it.
		drop_learning();
		decltype(ready_squares)().swap(ready_squares);
		decltype(ready_dues)().swap(ready_dues);
		decltype(ready_blocks)().swap(ready_blocks);
		ready_faulted = 0;
		return;
	}
	if(stale || world != owner || w != width || h != height || m < month || squares.size() != (size_t)w * h) {
		if(!stale && world == owner) {
			keep_all_own_seasons();
		}
		squares.assign((size_t)w * h, square_t());
		blocks.assign(((size_t)w * h + block_size - 1) >> block_shift, block_t());
		dues.assign(blocks.size() << block_shift, 0xFFFFFFFFu);
		owner = world;
		width = w;
		height = h;
		stale = false;
	}
	month = m;
	season_reports_wanted = true;
}


void season_squares_t::set_enabled(bool on)
{
	if(!stale && owner && owner == karte_t::world) {
		keep_all_own_seasons();
	}
	enabled = on;
	squares.assign(squares.size(), square_t());
	blocks.assign(blocks.size(), block_t());
	dues.assign(dues.size(), 0xFFFFFFFFu);
}


void season_squares_t::forget(const karte_t *world)
{
	if(stale || world != owner) {
		return;
	}
	keep_all_own_seasons();
	stale = true;
	season_reports_wanted = false;
}


bool season_squares_t::renew_passable_image(uint32 i, const planquadrat_t &square, sint8 water, sint16 line)
{
	square_t &known = squares[i];
	grund_t *gr = square.get_kartenboden();
	block_t &b = blocks[i >> block_shift];
	const uint32 bit = 1u << (i & (block_size - 1));
	// The new image reports its square: with the bit set for the renewal,
	// that report is the pass's own and leaves the trees following.
	__atomic_fetch_or(&b.walk, bit, __ATOMIC_RELAXED);
	gr->calc_image_internal(true);
	__atomic_fetch_and(&b.walk, ~bit, __ATOMIC_RELAXED);
	if(known.ground != gr || known.image_ground != gr) {
		mark(i);
		return false;
	}
	const sint8 z = gr->get_hoehe();
	known.image_key = image_key(z, gr->get_grund_hang(), square.get_climate(), water, z >= line);
	known.image = gr->get_image();
	renewed_in_place++;
	return true;
}


void season_squares_t::learn(karte_t *world)
{
	const koord size = world->get_size();
	// Every block: a load's learning left unfinished is over.
	drop_learning();
	if(!enabled || size.x <= 0 || size.y <= 0) {
		return;
	}
	const uint32 w = (uint32)size.x, h = (uint32)size.y;
	// From nothing known: trees still following an earlier look keep it.
	forget(world);
	stale = true;
	prepare(world, w, h, world->get_current_month());
	learning = learning_t{ world, look_t{ world->get_snowline(), world->get_season(), (uint8)world->get_last_month() },
		groundobj_look_now(), 0 };
	// Each block is learnt by the map pass's thread holding its first square.
	world->world_xy_loop(&karte_t::season_learn_band, 0);
	learnt += learning.passable;
	learning.world = nullptr;
}


void season_squares_t::learn_band(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	uint64 passable = 0;
	const bool after_pass = !chunk_learnt.empty();
	for(sint32 y = y_min; y < y_max; y++) {
		const uint32 from = (uint32)y * width + (uint32)x_min, to = (uint32)y * width + (uint32)x_max;
		for(uint32 b = (from + block_size - 1) >> block_shift; (b << block_shift) < to; b++) {
			if(after_pass) {
				if(chunk_learnt[b] != 0) {
					continue;
				}
				const uint32 learnt_here = learn_block(b);
				chunk_learnt[b] = (uint8)(learnt_here + 1);
				passable += learnt_here;
			}
			else {
				passable += learn_block(b);
			}
		}
	}
	__atomic_fetch_add(&learning.passable, passable, __ATOMIC_RELAXED);
}


// A vector that must grow gives its old buffer back first: what it held is
// learnt again, so it is neither copied nor kept beside the new one. It
// takes the buffer readied for it when that is large enough; a readied
// buffer it does not take is given back.
template<class V> static void size_to(V &v, size_t n, V *ready = nullptr)
{
	if(v.capacity() < n) {
		V().swap(v);
		if(ready && ready->capacity() >= n) {
			v.swap(*ready);
		}
	}
	if(ready) {
		V().swap(*ready);
	}
	v.resize(n);
}


void season_squares_t::ready_buffers_for(uint32 w, uint32 h)
{
	ready_faulted = 0;
	const size_t n = (size_t)w * h;
	const size_t due_count = ((n + block_size - 1) >> block_shift) << block_shift;
	if(!enabled || n == 0) {
		return;
	}
	if(squares.capacity() < n && ready_squares.capacity() < n) {
		decltype(ready_squares)().swap(ready_squares);
		ready_squares.reserve(n);
	}
	if(dues.capacity() < due_count && ready_dues.capacity() < due_count) {
		decltype(ready_dues)().swap(ready_dues);
		ready_dues.reserve(due_count);
	}
	const size_t block_count = due_count >> block_shift;
	if(blocks.capacity() < block_count && ready_blocks.capacity() < block_count) {
		decltype(ready_blocks)().swap(ready_blocks);
		ready_blocks.reserve(block_count);
	}
}


bool season_squares_t::fault_in_step(void *p)
{
#ifdef MADV_POPULATE_WRITE
	season_squares_t &t = *static_cast<season_squares_t *>(p);
	constexpr size_t huge = 2u << 20;
	// The squares' and the dues' buffers only where they are whole huge
	// pages of their own (xmalloc_huge's from a megabyte on, aligned to
	// them); then the blocks' (below a megabyte, small pages of the heap)
	// from its first whole page on: those pages hold nothing but the
	// buffer and the page holding its end, which is mapped as the buffer's
	// own (the advice leaves every byte as it is).
	char *const blocks_at = reinterpret_cast<char *>(t.ready_blocks.data());
	char *const blocks_end = blocks_at + t.ready_blocks.capacity() * sizeof(block_t);
	char *const blocks_from = reinterpret_cast<char *>(((uintptr_t)blocks_at + 4095) & ~(uintptr_t)4095);
	const struct
	{
		void *at;
		size_t bytes;
		bool whole_huge_pages;
	} buffers[3] = { { t.ready_squares.data(), t.ready_squares.capacity() * sizeof(square_t), true },
		{ t.ready_dues.data(), t.ready_dues.capacity() * sizeof(uint32), true },
		{ blocks_from, blocks_at != nullptr && blocks_end > blocks_from ? (size_t)(blocks_end - blocks_from) : 0, false } };
	size_t skip = t.ready_faulted;
	for(const auto &b : buffers) {
		if(b.at == nullptr || b.bytes == 0 ||
			(b.whole_huge_pages && (b.bytes < huge / 2 || ((uintptr_t)b.at & (huge - 1)) != 0))) {
			continue;
		}
		// The buffer's end rounded up to its page lies inside the block
		// xmalloc_huge took, whole huge pages, or is the page holding the
		// buffer's end.
		const size_t span = (b.bytes + 4095) & ~(size_t)4095;
		if(skip >= span) {
			skip -= span;
			continue;
		}
		const size_t len = span - skip < huge ? span - skip : huge;
		// A kernel without the advice faults nothing in: the pass then
		// does, as it would.
		if(madvise((char *)b.at + skip, len, MADV_POPULATE_WRITE) != 0) {
			return false;
		}
		t.ready_faulted += len;
		return true;
	}
#else
	(void)p;
#endif
	return false;
}


bool season_squares_t::begin_learning(karte_t *world)
{
	const koord size = world->get_size();
	drop_learning();
	if(!enabled || size.x <= 0 || size.y <= 0) {
		return false;
	}
	const uint32 w = (uint32)size.x, h = (uint32)size.y;
	// From nothing known, as learn starts.
	forget(world);
	// Every square, due month and block is written whole by its block's
	// learning, on the pass's threads: the table is sized here, not
	// cleared (the due months past the map's last square excepted).
	const size_t n = (size_t)w * h;
	const size_t block_count = (n + block_size - 1) >> block_shift;
	size_to(squares, n, &ready_squares);
	size_to(blocks, block_count, &ready_blocks);
	size_to(dues, block_count << block_shift, &ready_dues);
	ready_faulted = 0;
	for(size_t i = n; i < dues.size(); i++) {
		dues[i] = 0xFFFFFFFFu;
	}
	owner = world;
	width = w;
	height = h;
	month = world->get_current_month();
	stale = false;
	// The pass's own changes are what it learns: nothing reports them.
	season_reports_wanted = false;
	learning = learning_t{ world, look_t{ world->get_snowline(), world->get_season(), (uint8)world->get_last_month() },
		groundobj_look_now(), 0 };
	chunk_learnt.assign(blocks.size(), 0);
	return true;
}


void season_squares_t::learn_chunk(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	// A block lies wholly in the chunk when it begins and ends on one of
	// its rows (the map's last block may end short).
	const uint32 n = width * height;
	uint64 passable = 0;
	for(sint32 y = y_min; y < y_max; y++) {
		const uint32 from = (uint32)y * width + (uint32)x_min, to = (uint32)y * width + (uint32)x_max;
		for(uint32 b = (from + block_size - 1) >> block_shift;; b++) {
			const uint32 first = b << block_shift;
			const uint32 end = first + block_size < n ? first + block_size : n;
			if(first >= to || end > to) {
				break;
			}
			const uint32 learnt_here = learn_block(b);
			chunk_learnt[b] = (uint8)(learnt_here + 1);
			passable += learnt_here;
		}
	}
	__atomic_fetch_add(&learning.passable, passable, __ATOMIC_RELAXED);
}


void season_squares_t::learn_rest(karte_t *world)
{
	if(!learning_in_pass() || world != learning.world) {
		return;
	}
	// Blocks across chunks (a map whose rows are not whole blocks) are
	// learnt now, each by the thread holding its first square.
	bool rest = false;
	for(const uint8 c : chunk_learnt) {
		if(c == 0) {
			rest = true;
			break;
		}
	}
	if(rest) {
		world->world_xy_loop(&karte_t::season_learn_band, 0);
	}
	season_reports_wanted = true;
	recording = true;
}


bool season_squares_t::look_holds(const karte_t *world) const
{
	const look_t now{ world->get_snowline(), world->get_season(), (uint8)world->get_last_month() };
	const groundobj_look_t ground_now = groundobj_look_now();
	return now == learning.look && ground_now == learning.ground_look &&
		world->get_current_month() == month && (uint32)world->get_size().x == width && (uint32)world->get_size().y == height;
}


uint32 season_squares_t::relearn_block(uint32 b)
{
	const uint32 n = width * height;
	const uint32 first = b << block_shift;
	const uint32 last = first + block_size < n ? first + block_size : n;
	// Its passable squares' trees take the season they show, as every
	// square learn finds.
	const uint32 walk = blocks[b].walk;
	for(uint32 i = first; i < last; i++) {
		if(!(walk & (1u << (i - first)))) {
			keep_own_seasons(i);
		}
		squares[i] = square_t();
		dues[i] = 0xFFFFFFFFu;
	}
	blocks[b] = block_t();
	return learn_block(b);
}


void season_squares_t::end_learning(karte_t *world)
{
	if(!learning_in_pass() || world != learning.world) {
		return;
	}
	recording = false;
	if(stale || owner != world || !look_holds(world)) {
		// Something between made the table start again: learn it whole.
		drop_learning();
		learn(world);
		return;
	}
	uint64 passable = learning.passable;
	for(uint32 b = 0; b < (uint32)chunk_learnt.size(); b++) {
		const uint8 c = chunk_learnt[b];
		if(c & block_touched) {
			passable -= (uint8)((c & ~block_touched) - 1);
			passable += relearn_block(b);
		}
	}
	learnt += passable;
	drop_learning();
}


namespace {

// What a square's objects other than its trees add to its summary.
struct square_extras_t
{
	uint32 ground_kinds = 0;
	uint8 ground_objects = 0;
	uint8 ways = 0;
	bool ways_shown = false;
	bool ways_snowy = false;
};

// How far learn_mixed_objects came: whether the square may pass, the index
// of the object that failed (the count when none did), its trees and
// their first month due, and the rest.
struct mixed_walk_t
{
	bool quiet;
	uint8 k;
	uint8 trees;
	uint32 square_due;
	square_extras_t extras;
};

// learn_block's walk over the objects of a square's only ground gr (of
// height z, climate cl, its trees showing season s under the learning's
// look) from index k on, once one of them is neither a tree nor a moving
// thing: the same tests for every kind of object. Its trees follow their
// block as they pass and join trees and square_due. Out of line, and its
// figures taken and given by value: few squares hold anything but trees,
// and the trees' own loop keeps its figures in registers.
[[gnu::noinline]] mixed_walk_t learn_mixed_objects(const grund_t *gr, uint8 k, sint8 z, uint8 cl, uint8 s, bool plain, sint16 line,
	uint16 now16, uint32 month, const groundobj_look_t &ground_look, uint8 trees, uint32 square_due)
{
	mixed_walk_t r{ false, k, trees, square_due, {} };
	square_extras_t &extras = r.extras;
	const uint8 count = gr->obj_count();
	for(; r.k < count; r.k++) {
		obj_t *o = gr->obj_bei(r.k);
		if(o->is_moving()) {
			continue;
		}
		if(o->get_typ() == obj_t::baum) {
			baum_t *tree = static_cast<baum_t *>(o);
			const uint32 months = tree->months_to_sowing_or_dying(now16);
			if(o->get_pos().z != z || months == 0 || tree->follows() || tree->get_season() != s) {
				return r;
			}
			tree->follow_block();
			r.square_due = month + months < r.square_due ? month + months : r.square_due;
			r.trees++;
			continue;
		}
		const season_kind_t kind = season_kind_of(o);
		if(kind == season_kind_t::ground_object && o->get_pos().z == z) {
			// A static ground object showing the picture of the look now,
			// of a kind the block can note.
			const groundobj_t *thing = static_cast<const groundobj_t *>(o);
			if(thing->get_kind() >= 32 || thing->image_on((uint8)gr->get_grund_hang(), z >= line || cl == arctic_climate, ground_look) != thing->get_image()) {
				return r;
			}
			extras.ground_kinds |= 1u << thing->get_kind();
			extras.ground_objects++;
			continue;
		}
		if(o->get_pos().z != z || (kind != season_kind_t::way && kind != season_kind_t::inert)) {
			return r;
		}
		if(kind == season_kind_t::way) {
			const weg_t *way = static_cast<const weg_t *>(o);
			if(!plain) {
				return r;
			}
			extras.ways++;
			if(way->get_desc() && way->get_image() != NO_IMAGE) {
				if(extras.ways_shown && way->is_snow() != extras.ways_snowy) {
					return r;
				}
				extras.ways_shown = true;
				extras.ways_snowy = way->is_snow();
			}
		}
	}
	r.quiet = true;
	return r;
}

// The squares of a block a learning made passable: the cleared bits of its
// walk (inline: without the processor's own count, the compiler calls a
// library function for it).
inline uint32 passable_in(uint32 walk)
{
	uint32 v = ~walk;
	v = v - ((v >> 1) & 0x55555555u);
	v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
	return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The entry's fields before its ways, as both summaries write them.
[[gnu::always_inline]] inline void put_head(season_squares_t::square_t &d, const grund_t *ground, uint32 due, uint8 trees,
	uint8 ground_objects, uint8 tree_season, sint8 z)
{
	d.ground = ground;
	d.due = due;
	d.trees = trees;
	d.ground_objects = ground_objects;
	d.tree_season = tree_season;
	d.z = z;
}

// A learnt square's entry but for what its ground's image was made from
// (image_ground, image_key, image and kind), every field written once
// straight into the table (a record built aside and copied in costs a
// store and a load more for each of its words).
[[gnu::always_inline]] inline void put_summary(season_squares_t::square_t &d, const grund_t *ground, uint32 due, uint8 trees,
	uint8 ground_objects, uint8 tree_season, sint8 z, uint8 ways, bool ways_shown, bool ways_snowy)
{
	put_head(d, ground, due, trees, ground_objects, tree_season, z);
	d.ways = ways;
	d.ways_shown = ways_shown;
	d.ways_snowy = ways_snowy;
	d.building = false;
}

// The entry's tail from its kind on: the kind, no ways, neither way flag
// and no building, as one word (the padding after them too). A square
// whose objects are walked has it written before the walk; only one
// passing with ways changes it again (put_walked_summary).
static_assert(offsetof(season_squares_t::square_t, ways) == offsetof(season_squares_t::square_t, kind) + 1 &&
		offsetof(season_squares_t::square_t, ways_shown) == offsetof(season_squares_t::square_t, kind) + 2 &&
		offsetof(season_squares_t::square_t, ways_snowy) == offsetof(season_squares_t::square_t, kind) + 3 &&
		offsetof(season_squares_t::square_t, building) == offsetof(season_squares_t::square_t, kind) + 4 &&
		offsetof(season_squares_t::square_t, kind) + 8 == sizeof(season_squares_t::square_t),
	"the entry's kind, ways, their flags and building fill its last word");
[[gnu::always_inline]] inline void put_kind_alone(season_squares_t::square_t &d, uint8 kind)
{
	const uint64 tail = kind;
	memcpy(reinterpret_cast<char *>(&d) + offsetof(season_squares_t::square_t, kind), &tail, sizeof(tail));
}

// put_summary for a square whose tail put_kind_alone wrote: the ways'
// figures only where it has ways.
[[gnu::always_inline]] inline void put_walked_summary(season_squares_t::square_t &d, const grund_t *ground, uint32 due, uint8 trees,
	uint8 ground_objects, uint8 tree_season, sint8 z, uint8 ways, bool ways_shown, bool ways_snowy)
{
	put_head(d, ground, due, trees, ground_objects, tree_season, z);
	if(ways != 0) {
		d.ways = ways;
		d.ways_shown = ways_shown;
		d.ways_snowy = ways_snowy;
	}
}

// A learnt square's whole entry.
[[gnu::always_inline]] inline void put_square(season_squares_t::square_t &d, const grund_t *ground, uint32 due, uint8 trees,
	uint8 ground_objects, uint8 tree_season, sint8 z, const grund_t *image_ground, uint32 key, image_id image, uint8 kind,
	uint8 ways, bool ways_shown, bool ways_snowy)
{
	d.image_ground = image_ground;
	d.image_key = key;
	d.image = image;
	d.kind = kind;
	put_summary(d, ground, due, trees, ground_objects, tree_season, z, ways, ways_shown, ways_snowy);
}

// The trees before index k of a square that did not pass follow no block.
[[gnu::noinline]] void unfollow_trees_before(const grund_t *gr, uint8 k, uint8 s)
{
	const uint8 count = gr->obj_count();
	for(uint8 j = 0; j < k && j < count; j++) {
		obj_t *o = gr->obj_bei(j);
		if(!o->is_moving() && o->get_typ() == obj_t::baum) {
			static_cast<baum_t *>(o)->keep_season(s);
		}
	}
}

} // namespace


uint32 season_squares_t::learn_block(uint32 b)
{
	karte_t *const world = learning.world;
	const uint32 w = width;
	const look_t look = learning.look;
	// Whole registers: a half or a byte kept on the stack is widened again
	// at every use.
	const sint32 line = look.line;
	// A tree keeps the world's month counter in 16 bits.
	const uint32 now16 = month & 0xFFFFu;
	const uint32 m = month;
	const planquadrat_t *plan = world->access_nocheck(koord(0, 0));
	// The water heights by the squares' own index: no row or column to work
	// out for a plain ground's key.
	const sint8 *const water = world->get_water_hgts();
	// In locals: the entries' byte stores would have the table's own
	// fields read again after each.
	square_t *const table = squares.data();
	uint32 *const table_dues = dues.data();
	const uint32 n = w * height;
	// Whole: a load's table is sized, not cleared, before its learning.
	block_t blk;
	blk.look = look;
	blk.ground_look = learning.ground_look;
	// Its trees follow the block as the walk comes to them: the block's
	// look is theirs before the first does.
	blocks[b].look = look;
	uint32 walk = ~0u, due = 0xFFFFFFFFu;
	// The snowlines' bounds in whole registers (sint16 in the block).
	sint32 lo = -32768, hi = 32767;
	const uint32 first = b << block_shift;
	const uint32 last = first + block_size < n ? first + block_size : n;
	// The square's bit in the block's walk, stepped along with it.
	for(uint32 i = first, bit = 1; i < last; i++, bit <<= 1) {
		const planquadrat_t &square = plan[i];
		square_t &known = table[i];
		if(square.get_boden_count() != 1) {
			put_square(known, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, ground_other, 0, false, false);
			table_dues[i] = 0xFFFFFFFFu;
			continue;
		}
		grund_t *gr = square.get_kartenboden();
		const grund_t::typ t = gr->get_typ();
		const sint8 z = gr->get_hoehe();
		const uint8 cl = square.get_climate();
		bool plain;
		uint32 key = 0;
		image_id image = 0;
		if(t == grund_t::boden) {
			plain = true;
			key = image_key(z, gr->get_grund_hang(), cl, water[i], z >= line);
			image = gr->get_image();
		}
		else if(t == grund_t::wasser) {
			plain = false;
		}
		else {
			put_square(known, nullptr, 0, 0, 0, 0, 0, gr, 0, 0, ground_other, 0, false, false);
			table_dues[i] = 0xFFFFFFFFu;
			continue;
		}
		// What its ground's image was made from is the same whether the
		// square passes or not: written now, the objects' walk holds none of
		// it.
		known.image_ground = gr;
		known.image_key = key;
		known.image = image;
		put_kind_alone(known, plain ? ground_plain : ground_water);
		// Nothing but trees of the ground's height showing the look's
		// season, none of them sowing or dying now, ways and objects whose
		// checks do nothing; the kind is asked before a tree or a way is
		// read as one. Most squares hold trees alone: their loop hands any
		// other object to learn_mixed_objects.
		const uint8 s = look.tree_season(z, cl);
		const objlist_t &list = gr->obj_liste();
		const uint32 count = list.get_top();
		obj_t *const *objects = list.objects();
		// The rest of the square once its objects are walked: the
		// snowlines for which its ground's image and its ways' snow hold,
		// its summary or the trees' own seasons back. Inline in both of its
		// uses, so that a square of trees alone takes it without figures
		// for ground objects and ways.
		const auto finish = [&](bool quiet, uint8 k, uint8 trees, uint32 square_due, const square_extras_t &extras)
			__attribute__((always_inline)) {
			sint32 slo = lo, shi = hi;
			if(quiet && plain) {
				if(z >= line) {
					shi = z < shi ? z : shi;
				}
				else {
					slo = z + 1 > slo ? z + 1 : slo;
				}
			}
			if(quiet && extras.ways_shown && cl != arctic_climate) {
				if(extras.ways_snowy) {
					shi = z < shi ? z : shi;
				}
				else {
					slo = z + 1 > slo ? z + 1 : slo;
				}
			}
			quiet = quiet && slo <= shi && !(extras.ways_shown && cl == arctic_climate && !extras.ways_snowy);
			if(!quiet) {
				unfollow_trees_before(gr, k, s);
				put_walked_summary(known, nullptr, 0, 0, 0, 0, 0, 0, false, false);
				table_dues[i] = 0xFFFFFFFFu;
				return;
			}
			lo = slo;
			hi = shi;
			put_walked_summary(known, gr, square_due, trees, extras.ground_objects, trees > 0 ? s : 0, z, extras.ways, extras.ways_shown,
				extras.ways_snowy);
			if(extras.ground_objects > 0) {
				blk.ground_kinds |= extras.ground_kinds;
				blk.ground_squares |= bit;
				if(cl != arctic_climate) {
					blk.ground_lo = z < blk.ground_lo ? z : blk.ground_lo;
					blk.ground_hi = z > blk.ground_hi ? z : blk.ground_hi;
				}
			}
			table_dues[i] = square_due;
			walk &= ~bit;
		};
		// Whole registers: a byte counter is widened again at every use.
		uint32 trees = 0;
		bool quiet = true;
		uint32 k = 0;
		uint32 square_due = 0xFFFFFFFFu;
		// Each tree follows its block at once and takes its season back
		// should the square not pass; false: this one keeps the square
		// from passing.
		const auto follow = [&](obj_t *o) __attribute__((always_inline)) {
			baum_t *tree = static_cast<baum_t *>(o);
			// months_to_sowing_or_dying, the young tree's way first: most
			// trees are young.
			const uint32 age = (uint16)((uint16)now16 - tree->get_birth_month());
			uint32 months;
			if(age < baum_t::SOWING_AGE) [[likely]] {
				months = baum_t::SOWING_AGE - age;
			}
			else if(age - (baum_t::SOWING_AGE + 4) < baum_t::DYING_AGE - (baum_t::SOWING_AGE + 4)) {
				months = baum_t::DYING_AGE - age;
			}
			else {
				return false;
			}
			// s is an image season, never the follow mark: one test refuses a
			// tree that follows already and one showing another season.
			if(o->get_pos().z != z || tree->kept_season() != s) {
				return false;
			}
			tree->follow_block();
			square_due = m + months < square_due ? m + months : square_due;
			trees++;
			return true;
		};
		// A list of several slots tells its trees by their priorities;
		// the one object of a list of one slot is asked.
		if(const uint8 *pri = list.priorities()) {
			for(; k < count; k++) {
				if(pri[k] != objlist_t::tree_priority) {
					if(objects[k]->is_moving()) {
						continue;
					}
					break;
				}
				if(!follow(objects[k])) {
					quiet = false;
					break;
				}
			}
		}
		else if(count != 0) {
			// A list of one slot holds one object: no loop, whose figures the
			// compiler would move to other registers around it for the call
			// to the kind.
			obj_t *o = objects[0];
			if(o->is_moving()) {
				k = 1;
			}
			// A tree's class is final: its type's identity tells it without
			// the virtual kind (asked should the identity not tell).
			else if(&typeid(*o) == &typeid(baum_t) || o->get_typ() == obj_t::baum) {
				if(follow(o)) {
					k = 1;
				}
				else {
					quiet = false;
				}
			}
		}
		if(quiet && k < count) {
			const mixed_walk_t r = learn_mixed_objects(gr, (uint8)k, z, cl, s, plain, (sint16)line, (uint16)now16, m, blk.ground_look, (uint8)trees, square_due);
			finish(r.quiet, r.k, r.trees, r.square_due, r.extras);
		}
		else {
			finish(quiet, (uint8)k, (uint8)trees, square_due, square_extras_t{});
		}
	}
	// The squares walked hold the latest month: the least of all is the
	// passable squares' earliest.
	if(last - first == block_size) {
		due = wide_due_reads() ? block_least_due_wide(table_dues + first) : block_least_due(table_dues + first);
	}
	else {
		for(uint32 i = first; i < last; i++) {
			due = table_dues[i] < due ? table_dues[i] : due;
		}
	}
	blk.walk = walk;
	blk.due = due;
	blk.line_lo = (sint16)lo;
	blk.line_hi = (sint16)hi;
	blocks[b] = blk;
	return passable_in(walk);
}


uint8 season_squares_t::followed_season(koord3d pos) const
{
	if(!owner || pos.x < 0 || pos.y < 0 || (uint32)pos.x >= width || (uint32)pos.y >= height) {
		return 0;
	}
	const uint32 i = (uint32)pos.x + (uint32)pos.y * width;
	return blocks[i >> block_shift].look.tree_season(pos.z, owner->get_climate(pos.get_2d()));
}


void season_squares_t::keep_own_seasons(uint32 i)
{
	if(!owner) {
		return;
	}
	planquadrat_t *square = owner->access(koord((sint16)(i % width), (sint16)(i / width)));
	if(!square) {
		return;
	}
	// The season followed_season gives each tree of the square.
	const look_t &look = blocks[i >> block_shift].look;
	const uint8 cl = square->get_climate();
	for(uint8 g = 0; g < square->get_boden_count(); g++) {
		grund_t *gr = square->get_boden_bei(g);
		for(uint8 k = 0; k < gr->obj_count(); k++) {
			obj_t *o = gr->obj_bei(k);
			// An object being destroyed may still be listed: its dynamic
			// type (not its kind) tells a tree. A tree's class is final, so
			// comparing the type is enough, and cheaper than a cast.
			if(!o->is_moving() && typeid(*o) == typeid(baum_t)) {
				baum_t *tree = static_cast<baum_t *>(o);
				if(tree->follows()) {
					tree->keep_season(look.tree_season(tree->get_pos().z, cl));
				}
			}
		}
	}
}


void season_squares_t::mark_clear(uint32 i)
{
	keep_own_seasons(i);
	// The trees now show their block's season, which the passes since the
	// square was summed up may have moved on from the summary's (and which
	// may come round to it again): a walk that finds the summary holding
	// gives each tree the pass's season rather than trusting the summary's.
	squares[i].tree_season = square_t::seasons_mixed;
	// Each thread marks its own squares: their entries are its own.
	dues[i] = 0xFFFFFFFFu;
	__atomic_fetch_or(&blocks[i >> block_shift].walk, 1u << (i & (block_size - 1)), __ATOMIC_RELAXED);
}


void season_squares_t::mark_passable(uint32 i, grund_t *gr, uint8 cl)
{
	block_t &b = blocks[i >> block_shift];
	const uint32 bit = 1u << (i & (block_size - 1));
	if(b.walk & bit) {
		return;
	}
	const square_t &known = squares[i];
	dues[i] = 0xFFFFFFFFu;
	if(known.trees > 0) {
		// Every tree of the square stands at its height: they follow one
		// season.
		// An animal may have walked onto the square since it was summed up:
		// then each object's kind is asked.
		const uint8 s = b.look.tree_season(known.z, cl);
		const uint8 count = gr->obj_count();
		if(count == known.trees) {
			// As many objects as the summary counted trees: nothing else came
			// (a standing object would have reported the square).
			for(uint8 k = 0; k < count; k++) {
				static_cast<baum_t *>(gr->obj_bei(k))->keep_season(s);
			}
		}
		else {
			for(uint8 k = 0; k < count; k++) {
				obj_t *o = gr->obj_bei(k);
				if(o->get_typ() == obj_t::baum) {
					static_cast<baum_t *>(o)->keep_season(s);
				}
			}
		}
	}
	__atomic_fetch_or(&b.walk, bit, __ATOMIC_RELAXED);
}


void season_squares_t::keep_all_own_seasons()
{
	const uint32 n = width * height;
	for(uint32 b = 0; b < blocks.size(); b++) {
		uint32 passable = ~blocks[b].walk;
		while(passable) {
			const uint32 i = (b << block_shift) + (uint32)__builtin_ctz(passable);
			passable &= passable - 1;
			if(i < n) {
				keep_own_seasons(i);
			}
		}
	}
}


void season_squares_t::animal_went(obj_t *animal)
{
	for(size_t i = animals.size(); i-- > 0;) {
		if(animals[i] == animal) {
			animals[i] = animals.back();
			animals.pop_back();
			return;
		}
	}
}


void season_square_changed(koord k)
{
	if(season_reports_wanted && karte_t::world) {
		season_squares_t &table = season_squares_t::reporting_table();
		table.note_report(karte_t::world, k);
		table.changed(karte_t::world, k);
	}
}


void season_objects_changed(koord k)
{
	if(season_reports_wanted && karte_t::world) {
		season_squares_t &table = season_squares_t::reporting_table();
		table.note_report(karte_t::world, k);
		table.objects_changed(karte_t::world, k);
	}
}


void season_ground_image_changed(koord k)
{
	if(season_reports_wanted && karte_t::world) {
		season_squares_t &table = season_squares_t::reporting_table();
		table.note_report(karte_t::world, k);
		table.look_again(karte_t::world, k);
	}
}


void season_plan_square_changed(const planquadrat_t *square)
{
	karte_t *world = karte_t::world;
	if(!season_reports_wanted || !world) {
		return;
	}
	const koord size = world->get_size();
	const planquadrat_t *first = world->access(koord(0, 0));
	if(!first || square < first || square >= first + (size_t)size.x * (size_t)size.y) {
		return;
	}
	const size_t i = (size_t)(square - first);
	const koord k((sint16)(i % (size_t)size.x), (sint16)(i / (size_t)size.x));
	season_squares_t &table = season_squares_t::reporting_table();
	table.note_report(world, k);
	table.changed(world, k);
}


void season_animal_came(obj_t *animal)
{
	season_squares_t::the_table().animal_came(animal);
}


void season_animal_went(obj_t *animal)
{
	season_squares_t::the_table().animal_went(animal);
}
