/*
 * Writes small pak files into a temporary folder, loads them through obj_reader_t and checks what
 * is registered, linked, logged or refused. Two readers defined here enter themselves for test
 * tags during static initialisation, so the loader treats their nodes like those of any other
 * kind. Reading a file creates and registers the objects; references between them stay open until
 * finish_loading(), which must run before a test follows them. The readers, the reference table
 * and pakset_info_t keep static state, so the fixture clears or resolves it around each test.
 */
#include "descriptor/reader/obj_reader.h"

#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/text_desc.h"
#include "descriptor/xref_desc.h"
#include "descriptor/reader/node_payload.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "support/fatal_pattern.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/required_objects.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/skins_fixture.h"
#include "support/way_paks.h"
#include "support/tempdir.h"

namespace {

const uint32 TAG_THING = obj_tag('T', 'S', 'T', 'A');
const uint32 TAG_CHECKED = obj_tag('T', 'S', 'T', 'B');
// Must stay without a reader, as the tests for skipped nodes rely on that. The characters of a tag
// appear in the messages, as in "QQQQ-node".
const uint32 TAG_UNKNOWN = obj_tag('Q', 'Q', 'Q', 'Q');

// A named test object: payload a uint16 value; children 0 name, then
// anything (references, texts, other things).
class thing_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == (obj_type)TAG_THING; }
	uint16 value = 0;
	// Taken from the node header, not from the payload, so that a test can compare the size the
	// loader worked out with the size written.
	uint32 payload_size = 0;
};


// The reader of test objects behaves as the readers of the registered kinds
// do: a registry by name that reports overlaid objects, the reference table
// and a checksum per object.
class thing_reader_t : public obj_reader_t
{
public:
	static thing_reader_t the_instance;

	struct entry_t
	{
		std::string name;
		const thing_desc_t *desc;
	};
	// Every registration in order, and the registry's current state.
	static std::vector<std::string> registered;
	// Holds plain pointers: reset() forgets the entries but deletes no object.
	static std::vector<entry_t> registry;

	// Gives null for an unknown name. Objects without a name are found under "".
	static const thing_desc_t *find(const std::string &name)
	{
		for(const entry_t &e : registry) {
			if(e.name == name) {
				return e.desc;
			}
		}
		return nullptr;
	}

	static void reset()
	{
		registered.clear();
		registry.clear();
	}

	obj_desc_t *read_node(node_payload_t &payload, obj_node_info_t &node) override
	{
		// The last argument is the node version that the message names. Returning null makes the
		// loader drop the node together with its children.
		if(!payload.require(2, get_type_name(), 0)) {
			return nullptr;
		}
		thing_desc_t *desc = new thing_desc_t();
		desc->value = payload.get_uint16();
		desc->payload_size = node.size;
		return desc;
	}

	// Relies on the children being attached already, because the name comes from child 0. A
	// missing name is recorded as "", but the calls further down get the null itself.
	void register_obj(obj_desc_t *&slot) override
	{
		thing_desc_t *desc = static_cast<thing_desc_t *>(slot);
		const std::string name = desc->get_name() ? desc->get_name() : "";
		registered.push_back(name);
		bool replaced = false;
		for(entry_t &e : registry) {
			if(e.name == name) {
				dbg->doubled("thing", name.c_str());
				// The entry is changed in place, so find() gives the latest object and the
				// registry never holds a name twice.
				e.desc = desc;
				replaced = true;
			}
		}
		if(!replaced) {
			registry.push_back({ name, desc });
		}
		// Offers the object as a target for references of this type and name, whether they were
		// read before or come later.
		obj_for_xref(get_type(), desc->get_name(), desc);

		checksum_t *chk = new checksum_t();
		// Just the value enters the checksum. Name and type are handed to append() beside it.
		chk->input(desc->value);
		pakset_info_t::append(desc->get_name(), get_type(), chk);
	}

	obj_type get_type() const override { return (obj_type)TAG_THING; }
	const char *get_type_name() const override { return "thing"; }

private:
	// Registers from the derived constructor, since virtual calls such as get_type() would not
	// reach the overrides of this class while a base constructor runs.
	thing_reader_t() { register_reader(); }
};

// Constructed before the two vectors below, which follow in definition order, so the constructor
// must not touch them.
thing_reader_t thing_reader_t::the_instance;
std::vector<std::string> thing_reader_t::registered;
std::vector<thing_reader_t::entry_t> thing_reader_t::registry;


// A reader whose completeness check a test decides.
class checked_reader_t : public obj_reader_t
{
public:
	static checked_reader_t the_instance;
	static bool complete;
	// Counts the calls of successfully_loaded(). SetUp() does not reset it and every TearDown()
	// may raise it, so a test that looks at it has to set it to zero first.
	static int checks;

	obj_desc_t *read_node(node_payload_t &, obj_node_info_t &) override { return new obj_desc_t(); }
	bool successfully_loaded() const override
	{
		checks++;
		return complete;
	}
	obj_type get_type() const override { return (obj_type)TAG_CHECKED; }
	const char *get_type_name() const override { return "checked"; }

private:
	checked_reader_t() { register_reader(); }
};

checked_reader_t checked_reader_t::the_instance;
bool checked_reader_t::complete = true;
int checked_reader_t::checks = 0;


// Gives a payload of two bytes with the name as child 0. Children that a test adds are therefore
// counted from 1.
pak_node_t thing(const char *name, uint16 value = 0)
{
	pak_node_t node(TAG_THING);
	node.put_u16(value);
	node.add_child(pak_text_node(name));
	return node;
}

// Takes the list by value and moves the nodes out of it, so callers can hand over large trees with
// std::move.
pak_node_t root_of(std::vector<pak_node_t> objects)
{
	pak_node_t root = pak_root_node();
	for(pak_node_t &o : objects) {
		root.add_child(std::move(o));
	}
	return root;
}

void clear_pakset_info()
{
	while(!pakset_info_t::info.empty()) {
		// Taking an entry out of the table does not free its value, so that is deleted here.
		delete pakset_info_t::info.remove_first().value;
	}
}


class ObjReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		thing_reader_t::reset();
		checked_reader_t::complete = true;
		clear_pakset_info();
		// Comes after the resets. Tests that expect finish_loading() to succeed depend on these
		// objects, since it also checks kinds that the test files do not contain.
		load_required_objects();
	}

	void TearDown() override
	{
		// Leave no references waiting for the next test.
		obj_reader_t::finish_loading();
		clear_pakset_info();
	}

	// Writes the tree and reads it back at once, without resolving references. A second call with
	// the same name replaces the file.
	void read(const std::string &name, const pak_node_t &root, uint32 version = pak_writer_t::NEWEST_VERSION)
	{
		obj_reader_t::read_file(write_pak(dir, name, root, version).c_str());
	}
};

} // namespace


// --- readers ---------------------------------------------------------------

TEST_F(ObjReader, ASecondReaderForATagIsRefused)
{
	struct duplicate_reader_t : obj_reader_t
	{
		duplicate_reader_t() { register_reader(); }
		obj_desc_t *read_node(node_payload_t &, obj_node_info_t &) override { return nullptr; }
		obj_type get_type() const override { return (obj_type)TAG_THING; }
		const char *get_type_name() const override { return "duplicate"; }
	};
	// The capture has to exist before the duplicate, whose constructor already logs the message.
	log_capture_t log;
	// A local object that is gone when the test ends. Were it accepted, the table would keep a
	// pointer to a dead reader for all later tests.
	const duplicate_reader_t duplicate;
	EXPECT_TRUE(log.contains("Duplicate hash!")) << log.text();
	// The first reader keeps the tag.
	read("dup.pak", root_of({ thing("still read") }));
	EXPECT_NE(thing_reader_t::find("still read"), nullptr);
}


// --- file framing ----------------------------------------------------------

TEST_F(ObjReader, ReadsEveryFileVersionUpTo1003AndSkipsNewerOnes)
{
	// 1003 and 1004 are the two sides of the limit. 0xFFFFFFFF would pass as -1 if the version
	// were compared as a signed number.
	struct { uint32 version; bool read; } cases[] = {
		{ 0, true }, { 1001, true }, { 1002, true }, { 1003, true }, { 1004, false }, { 0xFFFFFFFF, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		// Each round reads the same name again, so the count of registrations has to start from
		// zero.
		thing_reader_t::reset();
		log_capture_t log;
		read("v.pak", root_of({ thing("a") }), c.version);
		EXPECT_EQ(thing_reader_t::registered.size(), c.read ? 1u : 0u);
		if(!c.read) {
			EXPECT_TRUE(log.contains("at most version 1003")) << log.text();
		}
	}
}

TEST_F(ObjReader, HeaderEndsAtTheFirst0x1AByte)
{
	// A header text with all other byte values, also zero bytes, before 0x1A.
	std::vector<uint8> bytes;
	for(int b = 0; b < 256; b++) {
		if(b != 0x1A) {
			bytes.push_back((uint8)b);
		}
	}
	// These bytes begin with the usual header text and its own 0x1A. The 255 bytes put in front
	// merely make that header longer.
	std::vector<uint8> body = pak_bytes(root_of({ thing("behind header", 7) }));
	bytes.insert(bytes.end(), body.begin(), body.end());
	obj_reader_t::read_file(write_bytes(dir, "h.pak", bytes).c_str());
	ASSERT_NE(thing_reader_t::find("behind header"), nullptr);
	EXPECT_EQ(thing_reader_t::find("behind header")->value, 7);
}

TEST_F(ObjReader, MissingOrTruncatedFilesAreLoggedAndReadNothing)
{
	log_capture_t log;
	const std::string missing = dir.file("none.pak");
	obj_reader_t::read_file(missing.c_str());
	EXPECT_TRUE(log.contains("reading '" + missing + "' failed!"));

	const std::string no_end = write_bytes(dir, "noend.pak", { 'a', 'b', 'c' });
	obj_reader_t::read_file(no_end.c_str());
	EXPECT_TRUE(log.contains("unexpected end of file after 3 bytes while reading '" + no_end + "'!")) << log.text();

	// Ends before the version, inside the version, inside a node header, and
	// inside a payload.
	const std::vector<uint8> full = pak_bytes(root_of({ thing("cut") }));
	// The added one is the 0x1A byte that ends the header text.
	const size_t header = std::string(pak_writer_t::default_header).size() + 1;
	// Behind the header come 4 bytes of version, 8 of root node header and 8 of the thing's
	// header. The fourth length thus ends after one of the two value bytes, and the last one cuts
	// the zero byte off the name.
	for(size_t len : { header, header + 2, header + 4 + 3, header + 4 + 8 + 8 + 1, full.size() - 1 }) {
		SCOPED_TRACE(len);
		const std::vector<uint8> cut(full.begin(), full.begin() + (long)len);
		obj_reader_t::read_file(write_bytes(dir, "cut.pak", cut).c_str());
	}
	EXPECT_EQ(thing_reader_t::find("cut"), nullptr);
	// Counts nameless objects too, which the search for "cut" would miss.
	EXPECT_EQ(thing_reader_t::registered.size(), 0u);
}

TEST_F(ObjReader, LargeSizeEscapeDependsOnTheFileVersion)
{
	// The size field in the node header has 16 bits. 0xFFFE is the largest size that fits there in
	// all versions, and 70000 can be written with the escape alone.
	struct { uint32 version; uint32 size; } cases[] = {
		{ 1001, 0xFFFF },  // no escape: exactly 65535 bytes
		{ 1002, 0xFFFF },  // escape, then the real size
		{ 1003, 0xFFFF },
		{ 1003, 70000 },
		{ 1003, 0xFFFE },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.version << " " << c.size);
		thing_reader_t::reset();
		pak_node_t big(TAG_THING);
		// The value already takes 2 bytes, so the fill makes up the rest. It is not zero, so a
		// loader that stops too early meets 0x5A bytes instead of a plausible empty header.
		big.put_u16(0x4242).put_fill(c.size - 2, 0x5A);
		big.add_child(pak_text_node("big"));
		read("big.pak", root_of({ std::move(big), thing("after") }), c.version);
		ASSERT_NE(thing_reader_t::find("big"), nullptr);
		EXPECT_EQ(thing_reader_t::find("big")->payload_size, c.size);
		EXPECT_EQ(thing_reader_t::find("big")->value, 0x4242);
		// The sibling behind it is found at the right place.
		EXPECT_NE(thing_reader_t::find("after"), nullptr);
	}
}


// --- the node tree ---------------------------------------------------------

TEST_F(ObjReader, ChildrenAreCompleteAndRegisteredBeforeTheirParent)
{
	pak_node_t parent = thing("parent");
	pak_node_t child = thing("child");
	child.add_child(thing("grandchild"));
	parent.add_child(std::move(child));
	parent.add_child(pak_text_node("credit"));
	read("tree.pak", root_of({ std::move(parent), thing("sibling") }));

	// Each node is registered after its whole subtree and before its next sibling. register_obj()
	// needs this order to find the name in child 0.
	EXPECT_EQ(thing_reader_t::registered, (std::vector<std::string>{ "grandchild", "child", "parent", "sibling" }));
	const thing_desc_t *p = thing_reader_t::find("parent");
	ASSERT_NE(p, nullptr);
	ASSERT_EQ(p->get_child_count(), 3);
	EXPECT_EQ(p->get_child<thing_desc_t>(1), thing_reader_t::find("child"));
	ASSERT_NE(p->get_child<text_desc_t>(2), nullptr);
	EXPECT_STREQ(p->get_child<text_desc_t>(2)->get_text(), "credit");
	EXPECT_EQ(thing_reader_t::find("child")->get_child<thing_desc_t>(1), thing_reader_t::find("grandchild"));
}

TEST_F(ObjReader, UnknownTagsAreSkippedWithTheirWholeSubtree)
{
	pak_node_t unknown(TAG_UNKNOWN);
	// Gives the unknown node a payload as well, so that the skip has to step over 5 bytes before
	// it reaches the children.
	unknown.put_fill(5, 1);
	pak_node_t inner(TAG_UNKNOWN);
	inner.add_child(thing("deep inside unknown"));
	unknown.add_child(thing("inside unknown"));
	unknown.add_child(std::move(inner));

	pak_node_t parent = thing("parent");
	parent.add_child(std::move(unknown));
	parent.add_child(pak_text_node("after unknown"));

	log_capture_t log;
	read("unknown.pak", root_of({ std::move(parent), thing("sibling") }));

	EXPECT_EQ(thing_reader_t::registered, (std::vector<std::string>{ "parent", "sibling" }));
	const thing_desc_t *p = thing_reader_t::find("parent");
	ASSERT_NE(p, nullptr);
	// The skipped node keeps its slot as null. If it were left out, the text behind it would move
	// from index 2 to 1, and payloads that name children by index would hit the wrong ones.
	EXPECT_EQ(p->get_child_count(), 3);
	EXPECT_EQ(p->get_child_desc(1), nullptr);
	EXPECT_STREQ(p->get_child<text_desc_t>(2)->get_text(), "after unknown");
	// One message for the outermost node; the unknown node nested in it is skipped silently.
	EXPECT_EQ(log.count("skipping unknown QQQQ-node"), 1) << log.text();
}

TEST_F(ObjReader, ChildAccessIsLimitedToTheNodesChildrenAndTheirKinds)
{
	// The value 3 plays a child count that is too high, since the node has two children: its name
	// and the thing.
	pak_node_t parent = thing("parent", 3);
	parent.add_child(thing("child"));
	read("kinds.pak", root_of({ std::move(parent) }));

	const thing_desc_t *p = thing_reader_t::find("parent");
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->get_child_count(), 2);
	// Beyond the children: nothing, whatever index a payload names.
	EXPECT_EQ(p->get_child_desc(2), nullptr);
	EXPECT_EQ(p->get_child<text_desc_t>(65535), nullptr);
	EXPECT_EQ(p->get_child_type(7), (obj_type)0);
	// A child of another kind is not handed out as the expected type.
	EXPECT_EQ(p->get_child<text_desc_t>(1), nullptr);
	EXPECT_EQ(p->get_child<thing_desc_t>(0), nullptr);
	EXPECT_EQ(p->get_child_type(0), obj_text);
	// Counts from payloads are cut to the children present.
	EXPECT_EQ(p->clamp_child_count(p->value), 2u);
	// The second argument is the index of the first child wanted. Two children from index 1 on
	// leave 1. A start of 5 lies behind them all and must give 0, not the wrapped result of 2 - 5.
	EXPECT_EQ(p->clamp_child_count(p->value, 1), 1u);
	EXPECT_EQ(p->clamp_child_count(1, 1), 1u);
	EXPECT_EQ(p->clamp_child_count(9, 5), 0u);

	// A node without children has neither children nor a name.
	pak_node_t bare(TAG_THING);
	bare.put_u16(1);
	read("bare.pak", root_of({ std::move(bare) }));
	// register_obj() files the nameless object under "", while its own get_name() stays null.
	ASSERT_NE(thing_reader_t::find(""), nullptr);
	EXPECT_EQ(thing_reader_t::find("")->get_name(), nullptr);
	EXPECT_EQ(thing_reader_t::find("")->get_child_count(), 0);
}

TEST_F(ObjReader, RootNodeWithPayloadIsFatal)
{
	pak_node_t root = pak_root_node();
	root.put_fill(3);
	// Written before the death check, so that the loading alone runs in the process that is
	// expected to die.
	const std::string path = write_pak(dir, "root.pak", root);
	EXPECT_DEATH(obj_reader_t::read_file(path.c_str()),
		fatal_pattern("obj_reader_t::read_node()", "node of type ROOT must have size 0, but has size 3"));
}


// --- damaged trees ---------------------------------------------------------

TEST_F(ObjReader, SizesAndCountsBeyondTheFileEndTheFileWithoutReadingThem)
{
	// The broken thing really has 17 bytes behind its header: 2 of value, 8 of name header and 7
	// for "broken" with its zero byte. A claim of 18 is thus one too many. 0xFFFFFFF0 is so large
	// that adding it to a file position can wrap round in 32 bits.
	struct { const char *what; pak_node_t broken; } cases[] = {
		{ "payload larger than the file", thing("broken").claim_size(0xFFFFFFF0) },
		{ "payload one byte too long", thing("broken").claim_size(2 + 8 + 7 + 1) },
		{ "more children than the file can hold", thing("broken").claim_children(0xFFFF) },
		{ "one child too many", thing("broken").claim_children(2) },
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.what);
		thing_reader_t::reset();
		log_capture_t log;
		// The broken node comes last, so that its false claims reach past the end of the file and
		// not into a sibling. The thing before it is complete and has to survive.
		read("broken.pak", root_of({ thing("before"), std::move(c.broken) }));
		EXPECT_NE(thing_reader_t::find("before"), nullptr);
		EXPECT_EQ(thing_reader_t::find("broken"), nullptr);
		EXPECT_TRUE(log.contains("the rest of the file is ignored")) << log.text();
	}
}

TEST_F(ObjReader, DamagedSubtreesOfUnknownNodesEndTheFile)
{
	pak_node_t unknown(TAG_UNKNOWN);
	// 0x8000 children would need 262144 bytes for their headers alone. A skip has to follow the
	// counts to find the next sibling, so with a false one nothing behind it can be trusted, not
	// even the intact "after".
	unknown.add_child(thing("x").claim_children(0x8000));
	log_capture_t log;
	read("skip.pak", root_of({ thing("before"), std::move(unknown), thing("after") }));
	EXPECT_NE(thing_reader_t::find("before"), nullptr);
	EXPECT_EQ(thing_reader_t::find("after"), nullptr);
	EXPECT_TRUE(log.contains("beyond the end of the file")) << log.text();
}

TEST_F(ObjReader, NestingIsCappedAndDeeperSubtreesAreSkipped)
{
	// Things nested to the depth given; the root is depth 0.
	auto chain = [](int deepest) {
		pak_node_t node = thing(("d" + std::to_string(deepest)).c_str());
		for(int d = deepest - 1; d >= 1; d--) {
			pak_node_t parent = thing(("d" + std::to_string(d)).c_str());
			parent.add_child(std::move(node));
			node = std::move(parent);
		}
		return root_of({ std::move(node) });
	};
	const int max = obj_reader_t::MAX_NODE_DEPTH;
	auto name = [](int d) { return "d" + std::to_string(d); };

	// The deepest thing's name lies one level further down.
	read("deep.pak", chain(max - 2));
	EXPECT_NE(thing_reader_t::find(name(max - 2)), nullptr);

	thing_reader_t::reset();
	log_capture_t log;
	// The thing at depth max - 1 is still read, but its name at depth max is not. It is therefore
	// registered as "" and has to be reached through its parent.
	read("deeper.pak", chain(max + 2));
	EXPECT_EQ(thing_reader_t::find(name(max)), nullptr);
	EXPECT_EQ(thing_reader_t::find(name(max + 2)), nullptr);
	ASSERT_NE(thing_reader_t::find(name(max - 2)), nullptr);
	// The thing at the last allowed level keeps neither its name nor its
	// child, which lie beyond the cap.
	const thing_desc_t *last = thing_reader_t::find(name(max - 2))->get_child<thing_desc_t>(1);
	ASSERT_NE(last, nullptr);
	EXPECT_EQ(last->get_name(), nullptr);
	// The count still covers both children; the ones that were cut are null.
	EXPECT_EQ(last->get_child_count(), 2);
	EXPECT_EQ(last->get_child_desc(1), nullptr);
	EXPECT_NE(thing_reader_t::find("d1"), nullptr);
	EXPECT_TRUE(log.contains("nested more than")) << log.text();
}

TEST_F(ObjReader, ANodeTooShortForItsLayoutIsRefusedWithItsChildren)
{
	pak_node_t short_node(TAG_THING);
	// One byte where read_node() requires two. The refusal must also step over both children, or
	// "after" would not be found.
	short_node.put_u8(1);
	short_node.add_child(pak_text_node("short"));
	short_node.add_child(thing("inside short"));
	log_capture_t log;
	read("short.pak", root_of({ std::move(short_node), thing("after") }));
	EXPECT_EQ(thing_reader_t::registered, (std::vector<std::string>{ "after" }));
	EXPECT_TRUE(log.contains("thing node of version 0 has 1 bytes, but needs 2")) << log.text();
}

TEST_F(ObjReader, MalformedTextsAndReferencesAreReportedAndHandledSafely)
{
	pak_node_t parent = thing("parent");
	// The five damaged nodes become children 1 to 5 of the parent, in the order in which they are
	// added below.
	pak_node_t unterminated(obj_text);
	unterminated.put_bytes("abc", 3);
	pak_node_t empty_text(obj_text);
	pak_node_t too_short(obj_xref);
	// The type alone. The byte that tells whether the reference is mandatory and the name are
	// missing.
	too_short.put_u32(TAG_THING);
	pak_node_t no_zero(obj_xref);
	no_zero.put_u32(TAG_THING).put_u8(0).put_bytes("target", 6);
	pak_node_t with_children = pak_xref_node(TAG_THING, "target", false);
	with_children.add_child(thing("inside reference"));
	parent.add_child(std::move(unterminated));
	parent.add_child(std::move(empty_text));
	parent.add_child(std::move(too_short));
	parent.add_child(std::move(no_zero));
	parent.add_child(std::move(with_children));

	log_capture_t log;
	read("bad.pak", root_of({ std::move(parent), thing("target", 9) }));
	// Children 4 and 5 hold references until this call, and their target is read after the parent.
	obj_reader_t::finish_loading();

	const thing_desc_t *p = thing_reader_t::find("parent");
	ASSERT_NE(p, nullptr);
	EXPECT_STREQ(p->get_child<text_desc_t>(1)->get_text(), "abc");
	EXPECT_STREQ(p->get_child<text_desc_t>(2)->get_text(), "");
	// The reference that was too short leaves an empty slot, so those behind it keep their
	// indices.
	EXPECT_EQ(p->get_child_desc(3), nullptr);
	EXPECT_EQ(p->get_child<thing_desc_t>(4), thing_reader_t::find("target"));
	EXPECT_EQ(p->get_child<thing_desc_t>(5), thing_reader_t::find("target"));
	EXPECT_EQ(thing_reader_t::find("inside reference"), nullptr);
	// The three are "abc", the empty text and the reference to "target". The short reference has a
	// message of its own.
	EXPECT_EQ(log.count("without terminating zero byte"), 3) << log.text();
	EXPECT_TRUE(log.contains("reference node of 4 bytes is too short")) << log.text();
	EXPECT_TRUE(log.contains("children of a XREF-node")) << log.text();
}

TEST_F(ObjReader, AReferenceAtTheTopOfAFileIsRefused)
{
	log_capture_t log;
	// Passed without root_of(), so the reference itself is the first node of the file. It is
	// mandatory and has no target, so finish_loading() would fail on it if it had been noted.
	read("top.pak", pak_xref_node(TAG_THING, "x", true));
	EXPECT_TRUE(log.contains("starts with a reference")) << log.text();
	// Nothing waits: resolution has nothing to fail on.
	EXPECT_TRUE(obj_reader_t::finish_loading());
}


// --- cross references ------------------------------------------------------

TEST_F(ObjReader, ReferencesResolveToObjectsDefinedLaterAndInOtherFiles)
{
	pak_node_t user = thing("user");
	// These take the slots 1 to 5. The first two find their target, the others are optional and
	// end as null: no such object, an empty name, and a name that exists for another type.
	user.add_child(pak_xref_node(TAG_THING, "same file later", true));
	user.add_child(pak_xref_node(TAG_THING, "other file", true));
	user.add_child(pak_xref_node(TAG_THING, "nowhere", false));
	user.add_child(pak_xref_node(TAG_THING, "", false));
	user.add_child(pak_xref_node(TAG_CHECKED, "same file later", false)); // other type
	read("a.pak", root_of({ std::move(user), thing("same file later", 1) }));

	const thing_desc_t *u = thing_reader_t::find("user");
	ASSERT_NE(u, nullptr);
	// Until the resolution the slots hold the references with their names.
	ASSERT_NE(u->get_child<xref_desc_t>(2), nullptr);
	EXPECT_STREQ(u->get_child<xref_desc_t>(2)->get_name(), "other file");
	EXPECT_TRUE(u->get_child<xref_desc_t>(2)->is_fatal());
	EXPECT_EQ(u->get_child_desc(4), nullptr); // empty and optional: null at once

	// Both files have to be read before finish_loading(), as a mandatory reference without a
	// target is fatal there.
	read("b.pak", root_of({ thing("other file", 2) }));
	EXPECT_TRUE(obj_reader_t::finish_loading());

	EXPECT_EQ(u->get_child<thing_desc_t>(1), thing_reader_t::find("same file later"));
	EXPECT_EQ(u->get_child<thing_desc_t>(2), thing_reader_t::find("other file"));
	EXPECT_EQ(u->get_child_desc(3), nullptr);
	EXPECT_EQ(u->get_child_desc(4), nullptr);
	EXPECT_EQ(u->get_child_desc(5), nullptr);
}

TEST_F(ObjReader, ReferencesDirectlyBelowTheRootStayValidUntilResolved)
{
	// The root is deleted when its file ends; the slot of its reference must
	// survive until the resolution writes into it.
	read("r.pak", root_of({ pak_xref_node(TAG_THING, "late", true), thing("late") }));
	// No object has this name. An optional reference still gets null written into its slot, so
	// this slot is needed after the root is gone as well.
	read("s.pak", root_of({ pak_xref_node(TAG_THING, "later", false) }));
	EXPECT_TRUE(obj_reader_t::finish_loading());
}

TEST_F(ObjReader, ObjectDefinedTwiceIsOverlaidAndReferencesGetTheLastOne)
{
	pak_node_t user = thing("user");
	user.add_child(pak_xref_node(TAG_THING, "twice", true));
	read("first.pak", root_of({ thing("twice", 1), std::move(user) }));

	log_capture_t log;
	read("second.pak", root_of({ thing("twice", 2) }));
	// The reference was read when just the first "twice" existed. As it is resolved here, by name,
	// it gets the object with value 2.
	obj_reader_t::finish_loading();

	EXPECT_TRUE(log.contains("Warning: object thing::twice is overlaid!")) << log.text();
	// The warning is also collected in a text of its own, with markup for display.
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object thing::twice is overlaid!<br>"), std::string::npos);
	const thing_desc_t *twice = thing_reader_t::find("twice");
	ASSERT_NE(twice, nullptr);
	EXPECT_EQ(twice->value, 2);
	EXPECT_EQ(thing_reader_t::find("user")->get_child<thing_desc_t>(1), twice);
}

TEST_F(ObjReader, UnresolvableMandatoryReferencesAreFatal)
{
	// An empty name is no excuse for a mandatory reference, unlike for an optional one. Tags fill
	// four characters, hence the blank in " WAY".
	struct { uint32 type; const char *name; const char *message; } cases[] = {
		{ TAG_THING, "missing", "cannot resolve 'TSTA-missing'" },
		{ TAG_THING, "", "cannot resolve 'TSTA-'" },
		{ obj_way, "lane", "cannot resolve ' WAY-lane'" },
		// A target of the right name but another type does not count.
		{ TAG_CHECKED, "present", "cannot resolve 'TSTB-present'" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.message);
		pak_node_t user = thing("user");
		user.add_child(pak_xref_node(c.type, c.name, true));
		const std::string path = write_pak(dir, "fatal.pak", root_of({ std::move(user), thing("present") }));
		// The file is read inside the death check, so the reference is noted in the dying process
		// alone. Read outside, it would wait in this one and make the finish_loading() of
		// TearDown() fatal.
		EXPECT_DEATH({
			obj_reader_t::read_file(path.c_str());
			obj_reader_t::finish_loading();
		}, fatal_pattern("obj_reader_t::resolve_xrefs", c.message));
	}
}

TEST_F(ObjReader, ResolutionCanGoOnAfterAFatalHookTookControl)
{
	// A hook that returns control (as the fuzz target's does) must leave the
	// tables usable: each failing reference is reported once.
	struct fatal_exit_t {};
	const uint8 level = env_t::verbose_debug; // a fatal error turns the log off
	// The exception leaves finish_loading() in the middle of its work, at the first reference it
	// cannot resolve.
	log_t::fatal_hook = [](const char *) { throw fatal_exit_t(); };
	pak_node_t user = thing("user");
	user.add_child(pak_xref_node(TAG_THING, "gone", true));
	user.add_child(pak_xref_node(TAG_THING, "gone too", true));
	user.add_child(pak_xref_node(TAG_THING, "there", true));
	read("hook.pak", root_of({ std::move(user), thing("there") }));
	int fatals = 0;
	// Two rounds end in a fatal error, one for each missing target, and the third gets through.
	// The limit of 5 ends the loop if a reference were reported again and again, and the count
	// below would then be wrong.
	for(int round = 0; round < 5; round++) {
		try {
			obj_reader_t::finish_loading();
			break;
		}
		catch(const fatal_exit_t &) {
			fatals++;
		}
	}
	// Put back before the checks, so that a failing ASSERT or a later test does not run with a
	// hook that throws.
	log_t::fatal_hook = nullptr;
	env_t::verbose_debug = level;
	EXPECT_EQ(fatals, 2);
	const thing_desc_t *u = thing_reader_t::find("user");
	EXPECT_EQ(u->get_child_desc(1), nullptr);
	EXPECT_EQ(u->get_child_desc(2), nullptr);
	EXPECT_EQ(u->get_child<thing_desc_t>(3), thing_reader_t::find("there"));
}

TEST_F(ObjReader, FinishLoadingStopsAtTheFirstIncompleteKind)
{
	// Earlier tests have raised the counter through their own calls of finish_loading().
	checked_reader_t::checks = 0;
	log_capture_t log;
	EXPECT_TRUE(obj_reader_t::finish_loading());
	EXPECT_EQ(checked_reader_t::checks, 1);
	EXPECT_TRUE(log.contains("Checking checked objects..."));
	EXPECT_TRUE(log.contains("Checking text objects..."));

	// Stays false until the next SetUp(), so TearDown() also gets a failure, whose result it
	// ignores.
	checked_reader_t::complete = false;
	EXPECT_FALSE(obj_reader_t::finish_loading());
	EXPECT_TRUE(log.contains("... failed!"));
}


// --- folders and list files ------------------------------------------------

class ObjReaderLoad : public ObjReader
{
protected:
	void write(const std::string &name, const char *object)
	{
		write_pak(dir, name, root_of({ thing(object) }));
	}
};

TEST_F(ObjReaderLoad, FolderFilesAreReadInByteOrderAfterTheOutsideGround)
{
	// Written out of order on purpose. In byte order 'A' (0x41) comes before 'a' (0x61), and
	// "ground.Outside.pak" comes after "c.PAK". The extension counts in capitals too, while
	// "notes.txt" is passed over.
	write("b.pak", "from b");
	write("A.pak", "from A");
	write("c.PAK", "from c");
	write("a.pak", "from a");
	write("ground.Outside.pak", "from outside");
	write("notes.txt", "not a pak");
	log_capture_t log;
	// Only a loader that has no Outside ground yet looks for its file.
	ground_desc_t::reset();
	EXPECT_TRUE(obj_reader_t::load((dir.path() + "/").c_str(), "Loading"));
	// Brings back the grounds that reset() dropped, before TearDown() calls finish_loading() with
	// its checks.
	load_required_grounds();
	// The Outside file comes first and, not giving the Outside ground, is
	// read again in its place; its absence is reported.
	EXPECT_EQ(thing_reader_t::registered,
		(std::vector<std::string>{ "from outside", "from A", "from a", "from b", "from c", "from outside" }));
	EXPECT_TRUE(log.contains("ground.Outside.pak not found, cannot guess tile size! (driving on left will not work!)"));
	EXPECT_TRUE(log.contains("reading from '" + dir.path() + "/'"));
}

TEST_F(ObjReaderLoad, FolderWithoutPakFilesGivesFalse)
{
	EXPECT_FALSE(obj_reader_t::load((dir.path() + "/").c_str(), "Loading"));
	// A folder that does not exist gives the same result as an empty one.
	EXPECT_FALSE(obj_reader_t::load((dir.path() + "/nothing/").c_str(), "Loading"));
	EXPECT_TRUE(thing_reader_t::registered.empty());
}

TEST_F(ObjReaderLoad, ListFilesNameFilesAndFolders)
{
	ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
	write("one.pak", "one");
	write("two.pak", "two");
	write("sub/three.pak", "three");
	// Covers a comment line, a line ending in CR LF, an empty line, one of blanks, a folder with
	// its closing slash, and a file named without ".pak".
	ASSERT_TRUE(dir.write("paks.dat",
		"# one.pak is not read for this line\n" + dir.file("two.pak") + "\r\n\n   \n" + dir.file("sub/") + "\n" + dir.file("one") + "\n"));

	// Without an extension the list file gets ".dat".
	EXPECT_TRUE(obj_reader_t::load(dir.file("paks").c_str(), "Loading"));
	// The order is that of the list, not of the names, and the folder's file comes at the place of
	// its line.
	EXPECT_EQ(thing_reader_t::registered, (std::vector<std::string>{ "two", "three", "one" }));

	EXPECT_FALSE(obj_reader_t::load(dir.file("missing.dat").c_str(), "Loading"));
}


// --- the pakset checksum through the loader --------------------------------

TEST_F(ObjReaderLoad, PaksetChecksumDoesNotDependOnTheFileOrderButOnEveryPayloadByte)
{
	auto checksum_of = [&](const std::string &list, uint16 b_value) {
		// Starts each run with an empty table, so that the objects of the run before do not count.
		clear_pakset_info();
		write_pak(dir, "a.pak", root_of({ thing("alpha", 1), thing("beta", 2) }));
		write_pak(dir, "b.pak", root_of({ thing("gamma", b_value) }));
		EXPECT_TRUE(dir.write("list.dat", list));
		EXPECT_TRUE(obj_reader_t::load(dir.file("list.dat").c_str(), "Loading"));
		obj_reader_t::finish_loading();
		pakset_info_t::calculate_checksum();
		// Copied into a string, because the next run calculates the same static checksum anew.
		return std::string(pakset_info_t::general.get_str());
	};
	const std::string ab = checksum_of(dir.file("a.pak") + "\n" + dir.file("b.pak") + "\n", 3);
	const std::string ba = checksum_of(dir.file("b.pak") + "\n" + dir.file("a.pak") + "\n", 3);
	// 3 + 256 is 0x0103, so the low byte stays 3 and just the high byte differs. A checksum that
	// took in one byte of the value would not notice.
	const std::string changed = checksum_of(dir.file("a.pak") + "\n" + dir.file("b.pak") + "\n", 3 + 256);
	// Three entries for alpha, beta and gamma, although each was loaded in all three runs.
	EXPECT_EQ(pakset_info_t::info.get_count(), 3u);
	EXPECT_EQ(ab, ba);
	EXPECT_NE(ab, changed);
}
