#ifndef DESCRIPTOR_OBJ_NODE_INFO_H
#define DESCRIPTOR_OBJ_NODE_INFO_H

// Pak node tags and node headers. A tag read from a file may be any
// number; printing one never passes control characters to the log.

#include "../keltypes.h"

// Four ASCII letters as the little-endian reading of their bytes: the first
// letter in the lowest byte. Three-letter tags end in a zero byte.
constexpr uint32 obj_tag(char a, char b, char c, char d)
{
	return (uint32)(uint8)a | ((uint32)(uint8)b << 8) | ((uint32)(uint8)c << 16) | ((uint32)(uint8)d << 24);
}

// The tag of a pak node. Values read from a file may be any 32-bit number;
// these are the tags that have readers.
enum obj_type : uint32 {
	obj_root        = obj_tag('R', 'O', 'O', 'T'),
	obj_text        = obj_tag('T', 'E', 'X', 'T'),
	obj_xref        = obj_tag('X', 'R', 'E', 'F'),
	obj_image       = obj_tag('I', 'M', 'G', 0),
	obj_imagelist   = obj_tag('I', 'M', 'G', '1'),
	obj_imagelist2d = obj_tag('I', 'M', 'G', '2'),
	obj_sound       = obj_tag('S', 'O', 'U', 'N'),
	obj_menu        = obj_tag('M', 'E', 'N', 'U'),
	obj_cursor      = obj_tag('C', 'U', 'R', 'S'),
	obj_symbol      = obj_tag('S', 'Y', 'M', 'B'),
	obj_miscimages  = obj_tag('M', 'I', 'S', 'C'),
	obj_good        = obj_tag('G', 'O', 'O', 'D'),
	obj_ground      = obj_tag('G', 'R', 'N', 'D'),
	obj_groundobj   = obj_tag('G', 'O', 'B', 'J'),
	obj_way         = obj_tag('W', 'A', 'Y', 0),
	obj_wayobj      = obj_tag('W', 'Y', 'O', 'B'),
	obj_crossing    = obj_tag('C', 'R', 'S', 'S'),
	obj_bridge      = obj_tag('B', 'R', 'D', 'G'),
	obj_tunnel      = obj_tag('T', 'U', 'N', 'L'),
	obj_smoke       = obj_tag('S', 'M', 'O', 'K'),
	obj_field       = obj_tag('F', 'I', 'E', 'L'),
	obj_building    = obj_tag('B', 'U', 'I', 'L'),
	obj_tile        = obj_tag('T', 'I', 'L', 'E'),
	obj_factory     = obj_tag('F', 'A', 'C', 'T'),
	obj_fsupplier   = obj_tag('F', 'S', 'U', 'P'),
	obj_fproduct    = obj_tag('F', 'P', 'R', 'O'),
	obj_fsmoke      = obj_tag('F', 'S', 'M', 'O'),
	obj_ffield      = obj_tag('F', 'F', 'I', 'E'),
	obj_ffldclass   = obj_tag('F', 'F', 'C', 'L'),
	obj_vehicle     = obj_tag('V', 'H', 'C', 'L'),
	obj_roadsign    = obj_tag('S', 'I', 'G', 'N'),
	obj_citycar     = obj_tag('C', 'C', 'A', 'R'),
	obj_pedestrian  = obj_tag('P', 'A', 'S', 'S'),
	obj_tree        = obj_tag('T', 'R', 'E', 'E')
};

// A tag as text for log lines: its bytes up to the first zero byte, each
// byte outside printable ASCII shown as '?', so that a corrupt file cannot
// put control characters into the log.
struct obj_tag_text_t
{
	char text[5];
	explicit obj_tag_text_t(uint32 tag)
	{
		int n = 0;
		for(int i = 0; i < 4; i++) {
			const uint8 c = (uint8)(tag >> (8 * i));
			if(c == 0) {
				break;
			}
			text[n++] = (c >= 32 && c < 127) ? (char)c : '?';
		}
		text[n] = 0;
	}
	const char *c_str() const { return text; }
};

// The header of the node being read, as the loader passes it to a reader.
struct obj_node_info_t
{
	obj_type type;
	uint16 children;
	uint32 size; // payload bytes, after the large-size escape
};

#endif
