#ifndef KELMESG_H
#define KELMESG_H

// The world's news list and the masks that route each message type to the
// ticker, a window or nowhere. The list is saved with the game.

#include "keltypes.h"
#include "dataobj/koord.h"
#include "tpl/slist_tpl.h"

class karte_t;
class loadsave_t;

// The news list of the world: every message the game posts, newest first.
// Four masks (one bit per message type) decide whether a message scrolls
// through the ticker, opens a window, opens a window that closes by itself,
// or is dropped. The list is saved with the game.
class message_t
{
public:
	enum msg_typ {
		news_general      = 0,
		news_company      = 1,
		news_city         = 2,
		news_problems     = 3,
		news_industry     = 4,
		news_chat         = 5,
		news_new_vehicle  = 6,
		news_station      = 7,
		news_warnings     = 8,
		news_traffic_jam  = 9,
		news_scenario     = 10,
		MAX_MESSAGE_TYPE,
		// The message belongs to this instance only; a server does not save
		// it.
		news_local_bit    = 0x8000
	};

	// A colour value naming a company's colour: this plus the company number.
	static constexpr uint32 PLAYER_FLAG = 0x800000;
	// Saved lists hold at most this many messages.
	static constexpr uint32 MAX_SAVED_MESSAGES = 2000;

	class node
	{
	public:
		char msg[256];
		sint32 type;
		koord pos;
		uint32 color;
		image_id image;
		sint32 post_month;

		node() : type(0), pos(koord::invalid), color(0), image(NO_IMAGE), post_month(0) { msg[0] = 0; }

		void rdwr(loadsave_t *file);
		// A plain colour unchanged; a company colour as that company's shade.
		uint32 get_player_color(const karte_t *world) const;
		msg_typ get_type_shifted() const { return (msg_typ)(type & ~news_local_bit); }
	};

	message_t();
	~message_t();

	message_t(const message_t &) = delete;
	message_t &operator=(const message_t &) = delete;

	// Deletes all messages and clears the ticker.
	void clear();

	void get_message_flags(sint32 *ticker, sint32 *win, sint32 *auto_win, sint32 *ignore) const;
	void set_message_flags(sint32 ticker, sint32 win, sint32 auto_win, sint32 ignore);

	// Posts a message: dropped when its type is ignored or it repeats a
	// recent one; an invalid position is taken from the text.
	void add_message(const char *text, koord pos, uint16 type, uint32 color = 0, image_id image = NO_IMAGE);

	// The first map position written in a text after "(" or "@", or
	// koord::invalid.
	static koord get_coord_from_text(const char *text);

	void rotate90(sint16 y_size);
	void rdwr(loadsave_t *file);

	const slist_tpl<node *> &get_list() const { return list; }
	// Counts the calls of clear(): a reader that holds messages of the list
	// drops them when it changed.
	uint32 get_clear_count() const { return clear_count; }

private:
	sint32 ticker_flags;
	sint32 win_flags;
	sint32 auto_win_flags;
	sint32 ignore_flags;
	slist_tpl<node *> list;
	uint32 clear_count;
};

#endif
