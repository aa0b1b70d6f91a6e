#ifndef KELSEASON_H
#define KELSEASON_H

// The season pass's summary of squares it may skip. A summary only saves
// work: the pass must give the same result and the same random draws
// without it.

#include <cstddef>
#include <vector>

#include "keltypes.h"
#include "dataobj/koord.h"

class baum_t;
class grund_t;
class karte_t;

// What the season pass knows of the squares whose only ground holds
// nothing but trees of one height showing one season (or nothing at all).
// While that holds and no tree of such a square sows or dies yet, walking
// its trees changes nothing unless the season they show changes, so the
// pass leaves them be: it still renews the ground's image as before, and
// every random draw of sowing happens in the same order.
//
// A summary is dropped as soon as a ground or a tree is made on its square
// or any object of it is destroyed (a new object of another kind changes
// the count), and the pass sums the square up again after it walked it in
// full. On a snowline pass the ground of a summed-up square keeps its
// image when nothing it is made from changed and it still shows the image
// the pass made (the image is what a renewal would give; only the redraw
// mark of an unchanged image is saved). It belongs to one world and one map
// size; main thread only.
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
		uint8 tree_season = 0;
		sint8 z = 0;
		// The square's only ground when the pass last renewed its image (null:
		// nothing known), its kind (a ground keeps its kind while it lives),
		// and for plain land what the image was made from (image_key) and
		// the image then made.
		const grund_t *image_ground = nullptr;
		uint32 image_key = 0;
		image_id image = 0;
		uint8 kind = ground_other;
	};
	enum : uint8 { ground_other = 0, ground_plain = 1, ground_water = 2 };

	// Everything a plain ground's image depends on beside the pakset's
	// tiles, in one word.
	static uint32 image_key(sint8 z, uint8 slope, uint8 cl, sint8 water, bool snowy)
	{
		return (uint32)(uint8)z | (uint32)slope << 8 | (uint32)(cl & 7) << 16 | (uint32)(snowy ? 8 : 0) << 16 | (uint32)(uint8)water << 24;
	}

	// Makes the table fit the world and its month: a new world, another map
	// size or a clock set back start from nothing known.
	void prepare(const karte_t *world, uint32 width, uint32 height, uint32 month);

	square_t &operator[](uint32 i) { return squares[i]; }
	// Whether the square looks likely to be left be this month, for
	// prefetching only.
	bool likely_left(uint32 i, uint32 now) const { return squares[i].ground && now < squares[i].due; }

	// Drops what is known of the square at k, if it belongs to the world.
	void changed(const karte_t *world, koord k)
	{
		if(world == owner && k.x >= 0 && k.y >= 0 && (uint32)k.x < width && (uint32)k.y < height) {
			square_t &known = squares[(size_t)k.x + (size_t)k.y * width];
			known.ground = nullptr;
			known.image_ground = nullptr;
		}
	}

	// Off, the pass walks every square in full (to compare against); a
	// change forgets every summary.
	bool is_enabled() const { return enabled; }
	void set_enabled(bool on)
	{
		enabled = on;
		squares.assign(squares.size(), square_t());
	}
	// Squares whose trees the pass left be, and grounds whose image it kept
	// on a snowline pass, for tests and measurements.
	uint64 left_be = 0;
	uint64 images_kept = 0;

	// The one table of the running world (never destroyed, so that objects
	// outliving the program's statics may still report to it).
	static season_squares_t &the_table()
	{
		static season_squares_t *table = new season_squares_t();
		return *table;
	}

private:
	std::vector<square_t> squares;
	const karte_t *owner = nullptr;
	uint32 width = 0, height = 0;
	uint32 month = 0;
	bool enabled = true;
};

// A ground or an object was made or destroyed at k in the running world.
void season_square_changed(koord k);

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

// Months until the tree's check_season sows or lets it die; 0 when it
// would now.
uint32 tree_months_to_sowing_or_dying(const baum_t *tree);

#endif
