/*
 * Loads skin nodes from a pak and checks which static pointer of skinverwaltung_t each of them
 * ends up in. Node type and name together choose the slot. read() only loads;
 * obj_reader_t::finish_loading() comes afterwards and is the step that a missing required skin
 * makes fatal. SetUp() brings in goods, grounds and road first, so that the outcome depends on the
 * skins.
 */
#include "descriptor/reader/skin_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/skin_desc.h"
#include "descriptor/text_desc.h"
#include "kelskin.h"
#include "support/fatal_pattern.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/skins_fixture.h"
#include "support/way_paks.h"
#include "support/tempdir.h"

namespace {

// An image list of n images without pixels: the count tells skins apart.
pak_node_t images(int n)
{
	std::vector<pak_node_t> list;
	for(int i = 0; i < n; i++) {
		list.push_back(pak_image_node(rle_image_t(), false));
	}
	return pak_imagelist_node(std::move(list));
}


class SkinReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		load_required_goods();
		load_required_grounds();
		load_required_road();
	}

	// Puts the nodes under one root in the given order, which decides which of two skins with the
	// same name is the later one.
	void read(std::vector<pak_node_t> nodes)
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : nodes) {
			root.add_child(std::move(n));
		}
		obj_reader_t::read_file(write_pak(dir, "skins.pak", root).c_str());
	}
};

} // namespace


TEST_F(SkinReader, SkinsGoIntoTheSlotsOfTheirKindAndName)
{
	// A slot is the address of the static pointer, not its value, as the pointer is set only by
	// read() further down. GeneralTools is listed as menu and as cursor: the name alone does not
	// decide.
	struct { uint32 tag; const char *name; const skin_desc_t *const *slot; } cases[] = {
		{ obj_menu, "Button", &skinverwaltung_t::button },
		{ obj_menu, "Gadget", &skinverwaltung_t::gadget },
		{ obj_menu, "GeneralTools", &skinverwaltung_t::tool_icons_general },
		{ obj_cursor, "GeneralTools", &skinverwaltung_t::cursor_general },
		{ obj_cursor, "Mouse", &skinverwaltung_t::mouse_cursor },
		{ obj_symbol, "Waren", &skinverwaltung_t::goods },
		{ obj_symbol, "TrainStop", &skinverwaltung_t::zughaltsymbol },
		{ obj_miscimages, "Construction", &skinverwaltung_t::construction_site },
		{ obj_miscimages, "RibiArrow", &skinverwaltung_t::ribi_arrow },
		{ obj_miscimages, "TunnelTexture", &skinverwaltung_t::tunnel_texture },
	};
	// Some names, such as Waren and Construction, are in the required set as well. The cases are
	// appended after it, so their skins are the later ones and replace those.
	std::vector<pak_node_t> nodes = required_skin_nodes();
	// The image count identifies a skin: Button gets 1, Gadget 2, and so on to TunnelTexture with
	// 10. The second loop counts in the same order.
	int n = 1;
	for(const auto &c : cases) {
		nodes.push_back(pak_skin_node(c.tag, c.name, images(n++), "by us"));
	}
	read(std::move(nodes));

	n = 1;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const skin_desc_t *skin = *c.slot;
		ASSERT_NE(skin, nullptr);
		EXPECT_STREQ(skin->get_name(), c.name);
		EXPECT_EQ(skin->get_node_type(), (obj_type)c.tag);
		EXPECT_EQ(skin->get_count(), n++);
		EXPECT_STREQ(skin->get_child<text_desc_t>(1)->get_text(), "by us");
	}
	EXPECT_TRUE(obj_reader_t::finish_loading());
}

TEST_F(SkinReader, MissingRequiredSkinIsFatalAndNamesIt)
{
	struct { uint32 tag; const char *name; const char *message; } cases[] = {
		{ obj_miscimages, "Construction", "misc-object Construction not found." },
		{ obj_miscimages, "Sidewalk", "misc-object Sidewalk not found." },
		{ obj_cursor, "Marked", "cursor-object Marked not found." },
		{ obj_symbol, "Waren", "symbol-object Waren not found." },
		{ obj_menu, "Roundbutton", "menu-object Roundbutton not found." },
		{ obj_menu, "BarTools", "menu-object BarTools not found." },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.message);
		// Loading and finishing both happen in the child process of the death test, so each case
		// starts from the same state.
		EXPECT_DEATH({
			read(required_skin_nodes(c.tag, c.name));
			obj_reader_t::finish_loading();
		}, fatal_pattern("successfully_loaded()",
			std::string(c.message) + "\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***"));
	}
}

TEST_F(SkinReader, SkinOfTheRightNameButAnotherKindDoesNotCount)
{
	// This set lacks the Builder cursor, and the symbol of that name added next must not fill its
	// slot.
	std::vector<pak_node_t> nodes = required_skin_nodes(obj_cursor, "Builder");
	nodes.push_back(pak_skin_node(obj_symbol, "Builder", images(1)));
	EXPECT_DEATH({
		read(std::move(nodes));
		obj_reader_t::finish_loading();
	}, fatal_pattern("successfully_loaded()", "cursor-object Builder not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***"));
}

TEST_F(SkinReader, OptionalSkinsMayBeMissingAndTheSidewalkStandsInForTunnels)
{
	read(required_skin_nodes(obj_miscimages, "TunnelTexture"));
	EXPECT_TRUE(obj_reader_t::finish_loading());
	ASSERT_NE(skinverwaltung_t::fussweg, nullptr);
	// Both pointers hold the same descriptor, not two equal ones.
	EXPECT_EQ(skinverwaltung_t::tunnel_texture, skinverwaltung_t::fussweg);
	EXPECT_EQ(skinverwaltung_t::button, nullptr);
	EXPECT_EQ(skinverwaltung_t::ribi_arrow, nullptr);
	EXPECT_EQ(skinverwaltung_t::senke, nullptr);
	EXPECT_EQ(skinverwaltung_t::pumpe, nullptr);
	EXPECT_EQ(skinverwaltung_t::mouse_cursor, nullptr);
	EXPECT_EQ(skinverwaltung_t::biglogosymbol, nullptr);
}

TEST_F(SkinReader, UnknownNamesBecomeExtrasWarningsOrNothingByKind)
{
	log_capture_t log;
	read({
		pak_skin_node(obj_menu, "MyTools", images(2)),
		pak_skin_node(obj_miscimages, "Oddity", images(1)),
		pak_skin_node(obj_symbol, "Unheard", images(1)),
		// Optional names only count for cursor and symbol skins.
		pak_skin_node(obj_miscimages, "BigLogo", images(1)),
	});
	// The 7 limits the comparison to seven characters: MyToolsX agrees with MyTools there, while
	// MyTool ends after six and does not.
	const skin_desc_t *extra = skinverwaltung_t::get_extra("MyToolsX", 7);
	ASSERT_NE(extra, nullptr);
	EXPECT_STREQ(extra->get_name(), "MyTools");
	EXPECT_EQ(skinverwaltung_t::get_extra("MyTool", 7), nullptr);
	EXPECT_TRUE(log.contains("Extra object MyTools added.")) << log.text();
	EXPECT_TRUE(log.contains("Spurious object 'Oddity' loaded (will not be referenced anyway)!")) << log.text();
	EXPECT_TRUE(log.contains("Spurious object 'BigLogo' loaded (will not be referenced anyway)!")) << log.text();
	// An unknown symbol passes without a message, unlike unknown menu and misc skins.
	EXPECT_FALSE(log.contains("Unheard")) << log.text();
	EXPECT_EQ(skinverwaltung_t::biglogosymbol, nullptr);
}

TEST_F(SkinReader, LaterSkinOfTheSameNameReplacesTheEarlierWithANotice)
{
	log_capture_t log;
	read({ pak_skin_node(obj_menu, "Scrollbar", images(1)), pak_skin_node(obj_menu, "Scrollbar", images(3)) });
	ASSERT_NE(skinverwaltung_t::scrollbar, nullptr);
	EXPECT_EQ(skinverwaltung_t::scrollbar->get_count(), 3);
	EXPECT_TRUE(log.contains("Notice: obj Scrollbar already defined")) << log.text();
}

TEST_F(SkinReader, SkinNodeWithPayloadIsFatal)
{
	pak_node_t node = pak_skin_node(obj_symbol, "Logo", images(1));
	// Two bytes of payload on a node type that keeps its data in children.
	node.put_u16(7);
	EXPECT_DEATH(read({ std::move(node) }),
		fatal_pattern("obj_reader_t::read_node()", "node of type SYMB must have size 0, but has size 2"));
}
