#ifndef KELMESG_H
#define KELMESG_H

#include "keltypes.h"
#include "dataobj/koord.h"
#include "tpl/slist_tpl.h"
#include "utils/plainstring.h"

// The world's news: every message posted, newest first.
class message_t
{
public:
	// Message types (the local bit marks a message shown on this client only).
	enum msg_typ {
		general = 0,
		ai = 1,
		city = 2,
		problems = 3,
		industry = 4,
		chat = 5,
		new_vehicle = 6,
		full = 7,
		warnings = 8,
		traffic_jams = 9,
		scenario = 10,
		MAX_MESSAGE_TYPE,
		local_flag = 0x8000u
	};
	// The colour bit that marks a company colour.
	static constexpr uint32 PLAYER_COLOR_FLAG = 0x800000u;

	struct node
	{
		plainstring msg;
		uint16 type;
		koord pos;
		uint32 color;
		image_id image;
		sint32 post_month;
	};

	message_t() = default;
	~message_t() { clear(); }

	message_t(const message_t &) = delete;
	message_t &operator=(const message_t &) = delete;

	// Posts a message at the front of the list.
	void add_message(const char *text, koord pos, uint16 type, uint32 color, image_id image);
	// Deletes all messages.
	void clear();

	const slist_tpl<node *> &get_list() const { return list; }

private:
	slist_tpl<node *> list;
};

#endif
