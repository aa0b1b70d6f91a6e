#include "goods_ground_nodes.h"


pak_node_t pak_goods_node(const pak_goods_t &goods)
{
	return pak_goods_node(goods, 3);
}


pak_node_t pak_goods_node(const pak_goods_t &goods, uint16 version)
{
	pak_node_t node(obj_good);
	switch(version) {
		case 0:
			// The first word is the value itself; it must not look like a
			// version word.
			node.put_u16((uint16)(goods.value & 0x7FFF)).put_u8(goods.catg);
			break;
		case 1:
			node.put_version(1).put_u16(goods.value).put_u8(goods.catg).put_u8(0).put_u16(goods.speed_bonus);
			break;
		case 2:
			node.put_version(2).put_u16(goods.value).put_u8(goods.catg).put_u8(0).put_u16(goods.speed_bonus)
				.put_u16(goods.weight_per_unit);
			break;
		default:
			node.put_version(3).put_u16(goods.value).put_u8(goods.catg).put_u16(goods.speed_bonus)
				.put_u16(goods.weight_per_unit).put_u8(goods.color);
			break;
	}
	node.add_child(pak_text_node(goods.name));
	node.add_child(pak_text_node(goods.credit ? goods.credit : ""));
	return node;
}
