#ifndef OLD_BLOCKMANAGER_H
#define OLD_BLOCKMANAGER_H

// The reader of signal blocks in old savegames, which turns them into
// plain signals after loading. Nothing is ever written in that form.

#include "keltypes.h"
#include "kelobj.h"
#include "tpl/slist_tpl.h"

class karte_t;
class loadsave_t;

// One signal record of an old savegame's signal blocks. It is only read and
// never placed on the map.
class oldsignal_t : public obj_t
{
public:
	oldsignal_t(loadsave_t *file, obj_t::typ type);

	// The type it was saved with: 96 pre-signal, 95 choose signal, others a
	// plain signal.
	typ get_typ() const override { return old_typ; }
	image_id get_image() const override { return NO_IMAGE; }

	// Reads the record; saving one is a fatal error.
	void rdwr(loadsave_t *file) override;

	uint8 get_state() const { return old_state; }
	bool is_blockend() const { return blockend != 0; }
	uint8 get_dir() const { return old_dir; }

private:
	uint8 old_state;
	uint8 blockend;
	uint8 old_dir;
	obj_t::typ old_typ;
};


// Savegames up to version 88999 kept rail signals in a list of signal blocks,
// each signal as a pair of records on two neighbouring tiles. This reads that
// section and, once the map is loaded, turns each pair into one signal on a
// suitable track tile.
class old_blockmanager_t
{
public:
	// Reads the block section of an old file (nothing from newer files).
	static void rdwr(karte_t *welt, loadsave_t *file);
	// Converts the records read into signals; unpaired records, unsuitable
	// tracks and missing signal kinds are logged and reported in the news.
	static void finish_rd(karte_t *welt);

	// The records waiting for conversion (tests).
	static const slist_tpl<oldsignal_t *> &get_signals() { return signale; }

private:
	static void rdwr_block(karte_t *welt, loadsave_t *file);

	static slist_tpl<oldsignal_t *> signale;
};

#endif
