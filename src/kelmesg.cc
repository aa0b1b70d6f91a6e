// The news list: posting with its masks and near-repeat drop, positions
// from texts, rotation and the savegame record.

#include "kelmesg.h"

#include <cstring>

#include "kelticker.h"
#include "kelworld.h"
#include "unicode.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "ifc/window_services.h"
#include "network/network_cmd.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/palette.h"


namespace {

// How many of the newest messages a new one is compared with.
const int DUPLICATE_WINDOW = 20;

// The first savegame version that stores colours as 32-bit values.
const uint32 FIRST_WIDE_COLOUR = 120005;

// Colour index of the day colour map for a missing company.
const uint8 MISSING_COMPANY_COLOUR = 229;

// Reads an optionally signed decimal number; false without digits. Large
// values saturate instead of overflowing.
bool parse_int(const char *&p, sint32 &value)
{
	while(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
		p++;
	}
	bool negative = false;
	if(*p == '+' || *p == '-') {
		negative = *p == '-';
		p++;
	}
	if(*p < '0' || *p > '9') {
		return false;
	}
	sint64 v = 0;
	while(*p >= '0' && *p <= '9') {
		if(v < 0x7FFFFFFF) {
			v = v * 10 + (*p - '0');
		}
		p++;
	}
	if(v > 0x7FFFFFFF) {
		v = 0x7FFFFFFF;
	}
	value = (sint32)(negative ? -v : v);
	return true;
}

// The mask bit of a message type; none for types beyond the masks.
sint32 type_bit(sint32 t)
{
	return t >= 0 && t < 31 ? (sint32)(1u << t) : 0;
}

bool same_block(koord a, koord b, int low_bits)
{
	const int mask = ~((1 << low_bits) - 1);
	return ((a.x ^ b.x) & mask) == 0 && ((a.y ^ b.y) & mask) == 0;
}

} // namespace


message_t::message_t() :
	ticker_flags(0xFF7F),
	win_flags(0x108),
	auto_win_flags(0x280),
	ignore_flags(0),
	clear_count(0)
{
}


message_t::~message_t()
{
	clear();
}


void message_t::clear()
{
	while(!list.empty()) {
		delete list.remove_first();
	}
	clear_count++;
	ticker::clear_ticker();
}


void message_t::get_message_flags(sint32 *ticker, sint32 *win, sint32 *auto_win, sint32 *ignore) const
{
	*ticker = ticker_flags;
	*win = win_flags;
	*auto_win = auto_win_flags;
	*ignore = ignore_flags;
}


void message_t::set_message_flags(sint32 ticker, sint32 win, sint32 auto_win, sint32 ignore)
{
	ticker_flags = ticker;
	win_flags = win;
	auto_win_flags = auto_win;
	ignore_flags = ignore;
}


koord message_t::get_coord_from_text(const char *text)
{
	const karte_t *world = karte_t::world;
	const char *p = text;
	while(p && *p) {
		const char *bracket = strchr(p, '(');
		const char *at = strchr(p, '@');
		const char *mark = !bracket ? at : !at ? bracket : (bracket < at ? bracket : at);
		if(!mark) {
			break;
		}
		const char *q = mark + 1;
		sint32 x, y;
		if(parse_int(q, x) && *q == ',') {
			q++;
			if(parse_int(q, y) && world && x >= 0 && y >= 0 && x <= 0x7FFF && y <= 0x7FFF
				&& world->is_within_limits((sint16)x, (sint16)y)) {
				return koord((sint16)x, (sint16)y);
			}
		}
		p = mark + 1;
	}
	return koord::invalid;
}


uint32 message_t::node::get_player_color(const karte_t *world) const
{
	if((color & PLAYER_FLAG) == 0) {
		return color;
	}
	const uint32 nr = color & ~PLAYER_FLAG;
	const player_t *player = world && nr < MAX_PLAYER_COUNT ? world->get_player((uint8)nr) : nullptr;
	if(!player) {
		return specialcolormap_all_day[MISSING_COMPANY_COLOUR];
	}
	return PLAYER_FLAG + specialcolormap_all_day[(uint8)(player->get_player_color1() + 1)];
}


void message_t::add_message(const char *text, koord pos, uint16 type, uint32 color, image_id image)
{
	// News can carry players' chat: one log line, whatever it holds.
	dbg->message("message_t::add_msg()", "%40s (at %i,%i)", log_safe_text(text).c_str(), pos.x, pos.y);

	const sint32 t = type & ~news_local_bit;
	if(ignore_flags & type_bit(type & 0x1F)) {
		return;
	}

	const karte_t *world = karte_t::world;
	const sint32 now = world ? (sint32)world->get_current_month() : 0;

	// Traffic jams and company news come in bursts: keep the first of each
	// neighbourhood.
	if(t == news_traffic_jam || (t == news_company && pos != koord::invalid)) {
		int seen = 0;
		for(const node *n : list) {
			if(seen++ >= DUPLICATE_WINDOW) {
				break;
			}
			if(t == news_traffic_jam) {
				if(n->post_month >= now - 2 && strcmp(n->msg, text) == 0 && same_block(n->pos, pos, 4)) {
					return;
				}
			}
			else if(same_block(n->pos, pos, 5)) {
				return;
			}
		}
	}

	if(pos == koord::invalid) {
		pos = get_coord_from_text(text);
	}

	node *n = new node();
	utf8_copy_cut(n->msg, text, sizeof(n->msg));
	n->type = type;
	n->pos = pos;
	n->color = color;
	n->image = image;
	n->post_month = now;

	const uint32 display_color = n->get_player_color(world);

	if(ticker_flags & type_bit(t)) {
		ticker::add_msg(n->msg, pos, display_color);
	}

	list.insert(n);

	// Another company's news opens no window here.
	if((color & PLAYER_FLAG) != 0 && t != news_company) {
		if(!world || (color & ~PLAYER_FLAG) != world->get_active_player_nr()) {
			return;
		}
	}

	if((win_flags | auto_win_flags) & type_bit(t)) {
		window_services().show_news_window(n->msg, n->pos, n->image, display_color, (win_flags & type_bit(t)) == 0);
	}
}


void message_t::rotate90(sint16 y_size)
{
	for(node *n : list) {
		if(n->pos.x >= 0 && n->pos.y >= 0) {
			n->pos = koord((sint16)(y_size - n->pos.y), n->pos.x);
		}
	}
}


void message_t::rdwr(loadsave_t *file)
{
	if(file->is_loading()) {
		clear();
		uint16 count = 0;
		file->rdwr_short(count);
		for(uint16 i = 0; i < count; i++) {
			node *n = new node();
			n->rdwr(file);
			list.append(n);
		}
		return;
	}

	// A server keeps the messages meant for it alone out of the file.
	const bool omit_local = env_t::server != 0;
	uint16 count = 0;
	for(const node *n : list) {
		if(count >= MAX_SAVED_MESSAGES) {
			break;
		}
		if(!omit_local || (n->type & news_local_bit) == 0) {
			count++;
		}
	}
	file->rdwr_short(count);
	uint16 written = 0;
	for(node *n : list) {
		if(written >= count) {
			break;
		}
		if(!omit_local || (n->type & news_local_bit) == 0) {
			n->rdwr(file);
			written++;
		}
	}
}


void message_t::node::rdwr(loadsave_t *file)
{
	file->rdwr_str(msg, sizeof(msg));
	file->rdwr_long(type);
	pos.rdwr(file);
	if(file->get_version() >= FIRST_WIDE_COLOUR) {
		file->rdwr_long(color);
	}
	else {
		uint16 old_color = 0;
		if(file->is_saving()) {
			if(color & PLAYER_FLAG) {
				old_color = (uint16)(0x8000 | (color & 0xFF));
			}
			else {
				for(int i = 0; i < 256; i++) {
					if(specialcolormap_all_day[i] == (color & 0xFFFF)) {
						old_color = (uint16)i;
						break;
					}
				}
			}
		}
		file->rdwr_short(old_color);
		if(file->is_loading()) {
			color = (old_color & 0x8000) ? PLAYER_FLAG + (old_color & 0x7FFF) : specialcolormap_all_day[old_color & 0xFF];
		}
	}
	file->rdwr_long(post_month);
	if(file->is_loading()) {
		image = NO_IMAGE;
	}
}
