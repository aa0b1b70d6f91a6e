#ifndef OBJ_LABEL_H
#define OBJ_LABEL_H

// A company's label on a tile. Its text is the tile's text; the world keeps
// each label position once.

#include <mutex>

#include "../kelobj.h"
#include "../tpl/vector_tpl.h"

class loadsave_t;
class player_t;

// A company's marker on a tile. Its text is the text of the tile's surface
// ground; the world keeps the label positions in its label list, each
// position once.
class label_t : public obj_t
{
public:
	// Guards the positions that loaded labels report from the loading
	// threads.
	static std::mutex add_label_mutex;

	explicit label_t(loadsave_t *file);
	// A label for a company with a text (may be null); books the price of
	// a label.
	label_t(koord3d pos, player_t *player, const char *text);
	// Leaves the label list; the tile's text goes too, unless it is the
	// name of the stop based there.
	~label_t() override;

	typ get_typ() const override { return label; }
	// The marker, only while the label is the first object on its ground.
	image_id get_image() const override;
	// Runs on the loading threads: only notes the position, for
	// finish_loaded_labels.
	void finish_rd() override;
	void show_info() override;

	// On the main thread after the loaded map was finished: every loaded
	// label's position joins the label list (in map order, so that every
	// instance agrees), and its tile gets the empty text when it has none,
	// so that it counts as having a text. The tile texts are written by
	// the main thread alone.
	static void finish_loaded_labels();

private:
	// Positions of labels finished since the last finish_loaded_labels.
	static vector_tpl<koord> loaded;

	// Entered in the label list (a label the loader refused never is).
	bool listed = false;
};

#endif
