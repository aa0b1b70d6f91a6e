#ifndef OBJ_BAUM_H
#define OBJ_BAUM_H

// Trees and the registry of tree kinds. A tree has no timer: it grows,
// sows and dies when the season pass reaches it, drawing from kelrand in a
// fixed order.

#include <cstddef>

#include "../kelobj.h"
#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/vector_tpl.h"
#include "../tpl/weighted_vector_tpl.h"

class grund_t;
class karte_t;
class planquadrat_t;
class tree_desc_t;

// A tree on a tile, and the registry of tree kinds with the lists that the
// planting routines draw from. Main thread only.
//
// A tree has no timer: its age follows from its birth month, and growing,
// sowing and dying happen when the world's seasonal pass reaches it. Every
// random draw goes through kelrand in a fixed order, so that all instances
// of a network game grow the same trees; only the place inside the tile
// (calc_off) is visual and may differ.
class baum_t final : public obj_t
{
public:
	// At most this many kinds get an index; the index is 8 bits and one
	// value stands for an unknown kind.
	static const uint32 MAX_TREE_KINDS = 255;
	// Image seasons: summer, autumn, winter, spring, snow.
	static const uint8 IMAGE_SEASONS = 5;
	static const uint8 AGE_STAGES = 5;
	// A tree sows once in the four months from this age on, and dies at
	// that one.
	static constexpr uint32 SOWING_AGE = 512;
	static constexpr uint32 DYING_AGE = 704;

	// Every loaded kind by name.
	static desc_registry_t<const tree_desc_t> desc_table;
	// The kinds with an index, sorted by name, followed by one null entry
	// for an unknown kind. More than one entry: trees exist.
	static vector_tpl<const tree_desc_t *> tree_list;
	// Per climate the indices of the kinds growing there, weighted by their
	// chance.
	static weighted_vector_tpl<uint8> tree_list_per_climate[MAX_CLIMATES];
	// Per kind index the image of each image season and age stage, at
	// column season * 5 + stage; NO_IMAGE where a kind has none.
	static image_id tree_id_to_image[256][IMAGE_SEASONS * AGE_STAGES];
	// Age in months / 64 (at most 11) to age stage.
	static const uint8 tree_age_index[12];

	// Stores a kind under its name; a kind of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(tree_desc_t *desc);

	// Builds the kind list, the climate lists and the image table from the
	// registry. Always true: without kinds nothing is planted.
	static bool successfully_loaded();

	// A kind index drawn by chance from the climate's list; 0xFFFF when the
	// climate has no kinds.
	static uint16 random_tree_for_climate_intern(climate cl);

	// The number of kinds growing in a climate.
	static uint32 get_count(climate cl);

	// The kind of that name; null when there is none or no list yet.
	static const tree_desc_t *find_tree(const char *name);

	// Forgets every kind and empties the lists.
	static void reset();

	// The colour of trees drawn as outlines.
	static uint32 outline_color;

	// Changes whenever the registry or the kind list changes: what a load
	// remembered of a kind name holds only for the same value.
	static uint32 kinds_generation;

	// The forests of a new map, then the single trees of fill_trees.
	static void distribute_trees(int density);
	// One forest of about size tiles around center, densest in the middle;
	// the number of trees planted.
	static uint32 create_forest(koord center, koord size);
	// Single trees scattered over the whole map.
	static void fill_trees(int density);
	// Up to count trees of random kinds and ages on a tile, so that it holds
	// at most maximum_count objects; the number planted.
	static uint8 plant_tree_on_coordinate(koord pos, uint8 maximum_count, uint8 count);
	// One tree of a kind (age 0, or a random age); true when planted.
	static bool plant_tree_on_coordinate(koord pos, const tree_desc_t *desc, bool check_climate, bool random_age);

	// An empty tree read from a savegame.
	explicit baum_t(loadsave_t *file);
	// A tree of a file of version 111001 or later, read where the stream's
	// buffer holds its whole record, with the world's month counter standing
	// at `month`: the tree the reading constructor makes of it, off the map.
	// Null, with nothing read and nothing allocated, where the buffer does
	// not hold the record (the reading constructor then reads it).
	static baum_t *read_in_place(loadsave_t *file, uint16 month);
	// The tree of an object list's next entry where the stream's buffer
	// holds the entry's type number with the tree's whole record: made as
	// read_in_place makes it and placed at `at` as place_read places it.
	// Null, with nothing read and nothing allocated, for any other entry.
	// `listed` true tells that the tree's kind is a listed one (get_desc()
	// is not null); false says nothing. Inline, in baum_record.h.
	static baum_t *read_listed_in_place(loadsave_t *file, uint16 month, const koord3d &at, bool &listed);
	// A tree just read takes the place of the list it is read into, where
	// its record held none (as set_pos, marked dirty); false when its
	// record placed it elsewhere.
	bool place_read(koord3d at)
	{
		if(pos == koord3d::invalid) {
			pos = at;
			set_flag(dirty);
			return true;
		}
		return pos == at;
	}
	// A tree of a random kind of the square's climate and a random age.
	explicit baum_t(koord3d pos);
	// A tree of kind index type, age months old, on ground of that slope.
	baum_t(koord3d pos, uint8 type, sint32 age, uint8 slope);
	// A new tree of a listed kind.
	baum_t(koord3d pos, const tree_desc_t *desc);

	// Trees are many: they come from the shared node pool.
	static void *operator new(size_t size);
	static void operator delete(void *p, size_t size);
	// Frees a tree of a list the map's teardown empties, without its
	// destructor: a tree holds nothing but its node, and with the map going
	// there is nothing for it to tell. A destructor that baum_t gets must
	// be run here as well.
	static void discard_in_teardown(baum_t *tree);
	// (The season walk frees the trees it takes out likewise:
	// delete_tree_summed_up_anew in objlist.cc.)

	// Age in months.
	uint32 get_age() const;
	// Inline: a load asks it of every tree it reads.
	const tree_desc_t *get_desc() const { return tree_id < tree_list.get_count() ? tree_list[tree_id] : nullptr; }
	uint8 get_tree_id() const { return tree_id; }
	// Another kind for a tree whose own is not loaded; the picture follows.
	void set_tree_id(uint8 id);
	// The image season the tree shows: its own, or the one its block of the
	// season table gives it while it follows the block.
	uint8 get_season() const { return season != follows_block ? season : followed_season(); }
	// The season pass marks a tree whose season its block gives (it shows
	// the same then); any change to the square first makes the season the
	// tree's own again.
	void follow_block() { season = follows_block; }
	void keep_own_season()
	{
		if(season == follows_block) {
			season = followed_season() & 7;
		}
	}
	// keep_own_season for a tree whose block gives it season s.
	void keep_season(uint8 s)
	{
		if(season == follows_block) {
			season = s & 7;
		}
	}
	bool follows() const { return season == follows_block; }
	// The season as the tree keeps it: follows_block while it follows its
	// block, else its own. For an image season s (never follows_block),
	// kept_season() == s tells in one test a tree showing s of its own.
	uint8 kept_season() const { return season; }
	// finish_rd and then calc_image of a loaded tree standing at `at`, the
	// position of the only ground of its square, where calc_image finds
	// season s (that of the ground's height and its square's climate): the
	// load's finishing pass knows s for all of a ground's trees at once.
	// False, with nothing done, for a tree elsewhere or following its
	// block, which the general calls must finish.
	bool finish_loaded_at(const koord3d &at, uint8 s)
	{
		if(get_pos() != at || season == follows_block) {
			return false;
		}
		if(get_xoff() == -128) {
			finish_rd();
		}
		season = s & 7;
		return true;
	}
	// The image get_image gives in image season s.
	image_id image_in_season(uint8 s) const;
	uint8 get_foot_height() const { return foot_height; }
	uint16 get_birth_month() const { return birth_month; }
	// Months until check_season sows or lets it die in a world whose month
	// counter stands at now; 0 when it would now.
	uint32 months_to_sowing_or_dying(uint16 now) const
	{
		const uint32 age = (uint16)(now - birth_month);
		if(age < SOWING_AGE) {
			return SOWING_AGE - age;
		}
		if(age < SOWING_AGE + 4 || age >= DYING_AGE) {
			return 0;
		}
		return DYING_AGE - age;
	}

	// Places the tree inside its tile; -128 picks that coordinate at random.
	void calc_off(uint8 slope, sint8 x = -128, sint8 y = -128);
	// Places the tree again after its ground's slope changed.
	void recalc_off();
	// Sows one tree of the same kind within two tiles; true when planted.
	bool saee_baum();

	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Baum"; }
	typ get_typ() const override { return baum; }
	// Ages, sows once and dies of old age; false asks for deletion.
	bool check_season(bool calendar_changed) override;
	// check_season of a tree that shows a season of its own, where calc_image
	// gives season s now and the world's month counter stands at now, for a
	// walk that deletes it at once when it answers false. Inline in the
	// walk: nearly every tree it comes to sows or dies, both out of line.
	[[gnu::always_inline]] bool check_season_into(uint8 s, uint16 now)
	{
		const uint32 age = (uint16)(now - birth_month);
		const bool sown = sow_when_due(age);
		if(age >= DYING_AGE) {
			// check_season marks its picture first; the mark is the tree's own
			// flag, which goes with it, as the walk deletes it next.
			return false;
		}
		const uint8 old_season = get_season();
		season = s & 7;
		if(season != old_season) {
			// Sowing made it four months older.
			took_season_in_walk(sown ? age + 4 : age);
		}
		return true;
	}
	// What check_season does to a tree that neither sows nor dies now: it
	// shows image season s (the one calc_image finds now) and marks its
	// image when that changes.
	void show_season(uint8 s);
	// What check_season does to a tree following its block that neither
	// sows nor dies now, when the block took it from season `before` to
	// `after`, the season calc_image finds now and the one it follows: it
	// goes on following and marks its image as its check would. The world's
	// month counter stands at now.
	void follow_into_season(uint8 before, uint8 after, uint16 now)
	{
		if(after != before) {
			mark_season_taken(image_aged_in_season((uint16)(now - birth_month), after));
		}
	}
	void rotate90() override;
	image_id get_image() const override;
	uint32 get_outline_colour() const override { return outline_color; }
	image_id get_outline_image() const override;
	void rdwr(loadsave_t *file) override;
	// Saving: the tree as its ground's object list writes it, its type
	// number followed by its record.
	void save_listed(loadsave_t *file);
	// Saving a file of version 111001 or later: the bytes save_listed
	// writes for each of the n objects at objs, trees at `at` as their
	// list holds them, put one after the other at p, where `room` bytes may
	// be written. Returns how many they are, or 0 when one of the objects is
	// no tree at `at` or the records might not fit (nothing is then to count
	// as written).
	static size_t put_trees(uint8 *p, size_t room, obj_t *const *objs, uint8 n, const koord3d &at);
	void finish_rd() override;
	void info(cbuffer_t &buf) const override;
	void show_info() override;
	void calc_image() override;

private:
	// A new tree of kind index id on gr, the only ground of its square, in
	// world month `month`, showing season `shown` (its own, or follows_block):
	// where `shown` is the season calc_image gives it, the tree
	// baum_t(gr->get_pos(), desc) makes.
	baum_t(const grund_t *gr, uint8 id, uint16 month, uint8 shown);
	// A new tree of kind desc (list place index) of no random age on gr, the
	// surface of square: made from what is known where gr is the square's
	// only ground, else it finds its ground itself.
	static baum_t *made_on(grund_t *gr, const planquadrat_t *square, uint8 index, const tree_desc_t *desc);
	// The square a tree at pos sows onto: two draws, column before row, as
	// every instance of a network game draws them.
	static koord sowing_target(const koord3d &pos);
	// Sows once when its age in months is the sowing age; whether it did
	// (it is then four months older). Inline: most due trees do not sow.
	bool sow_when_due(uint32 age) { return age - SOWING_AGE < 4 && sow(); }
	// The sowing of sow_when_due: true, unless there is no world.
	bool sow();
	// A tree of this one's kind sown onto gr, the only ground of the square
	// of index `at` of a map of w x h squares (of climate cl), listed there as
	// obj_add lists it: the tree baum_t(gr->get_pos(), get_desc()) makes,
	// which joins the season table's summary of a square the table passes
	// over.
	void plant_sown(karte_t *welt, grund_t *gr, uint32 at, uint32 w, uint32 h, uint8 cl) const;
	// calc_off for a tree standing on gr (its own ground).
	void calc_off_on(const grund_t *gr, uint8 slope, sint8 x = -128, sint8 y = -128);
	// calc_off_on for a tree of that age on a ground holding `objects`.
	void place_in_tile(uint8 objects, uint8 slope, uint32 age, sint8 x = -128, sint8 y = -128);
	// The tree of a whole record of `len` name bytes at `record` (see
	// read_in_place); `listed` as read_listed_in_place gives it.
	baum_t(const uint8 *record, uint16 len, uint16 month, const koord3d &at, bool &listed);
	// Takes the record that lies whole at `record`, its kind's name `len`
	// bytes long; the month counter stands at `month`.
	void take_record(const uint8 *record, uint16 len, uint16 month);

	// The ground the tree stands on: the only one of its square, else the
	// one at its height.
	const grund_t *own_ground() const;
	static constexpr uint8 follows_block = 7;
	uint8 followed_season() const;
	// Marks the image of a tree that took another season, and the view.
	void mark_season_taken(image_id image) const;
	// What check_season_into does when the tree took another season at
	// that age: as show_season, under a view marked whole the picture need
	// not be looked up.
	void took_season_in_walk(uint32 age) const;
	image_id image_at_stage(uint8 stage) const { return image_at_stage_in(stage, get_season()); }
	image_id image_at_stage_in(uint8 stage, uint8 s) const { return tree_id_to_image[tree_id][(s % IMAGE_SEASONS) * AGE_STAGES + stage]; }
	// get_image and get_outline_image for a tree of this age.
	image_id image_at_age(uint32 age) const;
	// image_at_age for a tree showing image season s.
	image_id image_aged_in_season(uint32 age, uint8 s) const;
	image_id outline_image_at_age(uint32 age) const;

	uint16 birth_month;
	uint8 tree_id;
	uint8 season : 3;
	uint8 foot_height : 4;
	// The byte's last bit, given a value so that a constructor writes the
	// byte whole: a fresh node's byte is not read first.
	uint8 unused_bit : 1 = 0;
};

#endif
