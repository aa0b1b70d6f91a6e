#include "kelmesg.h"

#include <string.h>

#include "kelworld.h"
#include "utils/log.h"


void message_t::add_message(const char *text, koord pos, uint16 type, uint32 color, image_id image)
{
	dbg->message("message_t::add_msg()", "%40s (at %i,%i)", text, pos.x, pos.y);
	node *n = new node;
	// Cut to 255 bytes, at a character boundary.
	size_t len = strlen(text);
	if(len > 255) {
		len = 255;
		while(len > 0 && ((uint8)text[len] & 0xC0) == 0x80) {
			len--;
		}
	}
	n->msg = plainstring(std::string(text, len).c_str());
	n->type = type;
	n->pos = pos;
	n->color = color;
	n->image = image;
	n->post_month = karte_t::world ? (sint32)karte_t::world->get_current_month() : 0;
	list.insert(n);
}


void message_t::clear()
{
	while(!list.empty()) {
		delete list.remove_first();
	}
}
