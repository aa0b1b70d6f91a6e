#include "dataobj/loadsave.h"

#include <array>
#include <atomic>
#include <bzlib.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave_internal.h"
#include "kelmem.h"
#include "kelversion.h"
#include "utils/plainstring.h"
#include "utils/log.h"

namespace {

// A fresh directory per test, removed with everything in it afterwards.
class temp_dir_t
{
public:
	temp_dir_t()
	{
		std::string templ = (std::filesystem::temp_directory_path() / "kelv-ls-XXXXXX").string();
		if(mkdtemp(templ.data()) == nullptr) {
			throw std::runtime_error("mkdtemp failed");
		}
		dir = templ;
	}
	~temp_dir_t()
	{
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
	std::string path(const char *name) const { return (std::filesystem::path(dir) / name).string(); }

private:
	std::string dir;
};

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string gunzip(const std::string &in)
{
	z_stream z{};
	EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
	z.next_in = (Bytef *)in.data();
	z.avail_in = (uInt)in.size();
	std::string out;
	char buf[65536];
	int r;
	do {
		z.next_out = (Bytef *)buf;
		z.avail_out = sizeof(buf);
		r = inflate(&z, Z_NO_FLUSH);
		out.append(buf, sizeof(buf) - z.avail_out);
	} while(r == Z_OK);
	EXPECT_EQ(r, Z_STREAM_END);
	inflateEnd(&z);
	return out;
}

std::string bunzip2(const std::string &in)
{
	bz_stream z{};
	EXPECT_EQ(BZ2_bzDecompressInit(&z, 0, 0), BZ_OK);
	z.next_in = const_cast<char *>(in.data());
	z.avail_in = (unsigned)in.size();
	std::string out;
	char buf[65536];
	int r;
	do {
		z.next_out = buf;
		z.avail_out = sizeof(buf);
		r = BZ2_bzDecompress(&z);
		out.append(buf, sizeof(buf) - z.avail_out);
	} while(r == BZ_OK);
	EXPECT_EQ(r, BZ_STREAM_END);
	BZ2_bzDecompressEnd(&z);
	return out;
}

// The bytes of a written stream after decompression.
std::string content_of(const std::string &path, int mode)
{
	const std::string raw = read_file(path);
	if(mode & loadsave_t::zipped) {
		return gunzip(raw);
	}
	if(mode & loadsave_t::bzip2) {
		return bunzip2(raw);
	}
	return raw;
}

struct fatal_error : std::runtime_error
{
	using std::runtime_error::runtime_error;
};

// Turns fatal errors into exceptions for the duration of a test.
struct fatal_hook_t
{
	fatal_hook_t() { log_t::fatal_hook = [](const char *text) { throw fatal_error(text); }; }
	~fatal_hook_t() { log_t::fatal_hook = nullptr; }
};

template<class F> std::string fatal_text(F f)
{
	fatal_hook_t hook;
	try {
		f();
	}
	catch(const fatal_error &e) {
		return e.what();
	}
	return "(no fatal error)";
}

// Captures what the log prints at warning level while f runs.
template<class F> std::string log_of(F f)
{
	const uint8 old = env_t::verbose_debug;
	env_t::verbose_debug = 2;
	testing::internal::CaptureStderr();
	f();
	std::string text = testing::internal::GetCapturedStderr();
	env_t::verbose_debug = old;
	return text;
}

const char *mode_name(int mode)
{
	switch(mode) {
		case loadsave_t::binary:     return "binary";
		case loadsave_t::xml:        return "xml";
		case loadsave_t::zipped:     return "zipped";
		case loadsave_t::xml_zipped: return "xml_zipped";
		case loadsave_t::bzip2:      return "bzip2";
		case loadsave_t::xml_bzip2:  return "xml_bzip2";
	}
	return "?";
}

const int ALL_MODES[] = {
	loadsave_t::binary, loadsave_t::xml, loadsave_t::zipped,
	loadsave_t::xml_zipped, loadsave_t::bzip2, loadsave_t::xml_bzip2
};

std::string xml_file(const std::string &body, const char *version = KEL_SAVEGAME_VER_STR)
{
	return std::string("<?xml version=\"1.0\"?>\n<Kelvadore version=\"") + version + "\" pak=\"pak\">\n"
		+ body + "\n</Kelvadore>\n";
}

char *heap_copy(const std::string &s)
{
	char *p = static_cast<char *>(xmalloc(s.size() + 1));
	memcpy(p, s.c_str(), s.size() + 1);
	return p;
}

// One value of every primitive, including the limits of each width.
struct record_t
{
	sint8 s8 = 0;
	uint8 u8 = 0;
	sint16 s16 = 0;
	uint16 u16 = 0;
	sint32 s32 = 0;
	uint32 u32 = 0;
	sint64 s64 = 0;
	sint64 s64_big = 0;
	double dbl = 0;
	bool yes = false;
	bool no = true;
	const char *heap_null = nullptr;
	const char *heap = nullptr;
	const char *heap_long = nullptr;
	char fixed[32] = {};
	plainstring owned;
	plainstring owned_from_null;
	sint16 obj_id = 0;

	record_t() = default;
	record_t(const record_t &) = delete;
	~record_t()
	{
		guarded_free(const_cast<char *>(heap_null));
		guarded_free(const_cast<char *>(heap));
		guarded_free(const_cast<char *>(heap_long));
	}

	void fill()
	{
		s8 = -128;
		u8 = 255;
		s16 = -32768;
		u16 = 65535;
		s32 = INT32_MIN;
		u32 = 4294967295u;
		s64 = -1234567890123LL;
		s64_big = INT64_MIN;   // needs every digit in XML
		dbl = 3.14159;
		yes = true;
		no = false;
		heap = heap_copy("Grüße ]]> from the \"city\" <b> & ]]]>");
		// Longer than any small read buffer, within the 16-bit length.
		std::string long_text;
		for(int i = 0; long_text.size() < 20000; i++) {
			long_text += "line " + std::to_string(i) + " ]]> ";
		}
		heap_long = heap_copy(long_text);
		strcpy(fixed, "fixed text");
		owned = "owned";
		owned_from_null = nullptr;
		obj_id = -1;
	}

	void rdwr(loadsave_t &f)
	{
		f.start_tag("record_t");
		f.rdwr_byte(s8);
		f.rdwr_byte(u8);
		f.rdwr_short(s16);
		f.rdwr_short(u16);
		f.start_tag("inner");
		f.rdwr_long(s32);
		f.rdwr_long(u32);
		f.rdwr_longlong(s64);
		f.rdwr_longlong(s64_big);
		f.end_tag("inner");
		f.rdwr_double(dbl);
		f.rdwr_bool(yes);
		f.rdwr_bool(no);
		f.rdwr_str(heap_null);
		f.rdwr_str(heap);
		f.rdwr_str(heap_long);
		f.rdwr_str(fixed, sizeof(fixed));
		f.rdwr_str(owned);
		f.rdwr_str(owned_from_null);
		if(f.is_saving()) {
			f.wr_obj_id(obj_id);
		}
		else {
			obj_id = f.rd_obj_id();
		}
		f.end_tag("record_t");
	}
};

void expect_same(const record_t &in, const record_t &out, bool xml)
{
	EXPECT_EQ(in.s8, out.s8);
	EXPECT_EQ(in.u8, out.u8);
	EXPECT_EQ(in.s16, out.s16);
	EXPECT_EQ(in.u16, out.u16);
	EXPECT_EQ(in.s32, out.s32);
	EXPECT_EQ(in.u32, out.u32);
	EXPECT_EQ(in.s64, out.s64);
	EXPECT_EQ(in.s64_big, out.s64_big);
	if(xml) {
		EXPECT_DOUBLE_EQ(in.dbl, 3.142000001);
	}
	else {
		EXPECT_EQ(in.dbl, out.dbl);
	}
	EXPECT_EQ(in.yes, true);
	EXPECT_EQ(in.no, false);
	EXPECT_EQ(in.heap_null, nullptr);
	EXPECT_STREQ(in.heap, out.heap);
	EXPECT_STREQ(in.heap_long, out.heap_long);
	EXPECT_STREQ(in.fixed, out.fixed);
	EXPECT_STREQ(in.owned, "owned");
	// A missing text reads into an owned string as empty, not null.
	EXPECT_NE((const char *)in.owned_from_null, nullptr);
	EXPECT_STREQ(in.owned_from_null, "");
	EXPECT_EQ(in.obj_id, -1);
}

} // namespace


// ---------------------------------------------------------------------------
// round trips in every mode

struct mode_case_t
{
	int mode;
	bool buffered;
};

class LoadsaveModes : public testing::TestWithParam<mode_case_t> {};

TEST_P(LoadsaveModes, RecordOfEveryPrimitiveRoundTrips)
{
	const mode_case_t c = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("game.sve");
	record_t out;
	out.fill();
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), c.mode, "pak64/", KEL_SAVEGAME_VER_STR));
		EXPECT_TRUE(f.is_saving());
		f.set_buffered(c.buffered);
		// Twice, so that a reader that loses sync shows it in the second copy.
		out.rdwr(f);
		out.rdwr(f);
		f.set_buffered(false);
		EXPECT_EQ(f.close(), nullptr);
	}
	EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

	// The file is what the standard tools expect, headed by the header line.
	std::string content = content_of(file, c.mode);
	if(c.mode & loadsave_t::bzip2) {
		ASSERT_EQ(content.back(), '\0');
		content.pop_back();
	}
	const std::string first_line = content.substr(0, content.find('\n'));
	if(c.mode & loadsave_t::xml) {
		EXPECT_EQ(first_line, "<?xml version=\"1.0\"?>");
		EXPECT_EQ(content.substr(content.size() - 14), "\n</Kelvadore>\n");
	}
	else {
		EXPECT_EQ(first_line, "Kelvadore 0.120.7.21-pak64");
	}

	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str())) << f.get_error();
	EXPECT_TRUE(f.is_loading());
	EXPECT_EQ(f.is_xml(), (c.mode & loadsave_t::xml) != 0);
	EXPECT_EQ(f.is_bzip2(), (c.mode & loadsave_t::bzip2) != 0);
	// Everything that is not bzip2 is read through zlib.
	EXPECT_EQ(f.is_zipped(), (c.mode & loadsave_t::bzip2) == 0);
	EXPECT_EQ(f.get_version(), 120007u);
	EXPECT_EQ(f.get_branch_version(), 21);
	EXPECT_STREQ(f.get_pak_name(), "pak64");
	EXPECT_EQ(f.get_filename(), file);
	f.set_buffered(c.buffered);
	for(int copy = 0; copy < 2; copy++) {
		record_t in;
		in.rdwr(f);
		expect_same(in, out, (c.mode & loadsave_t::xml) != 0);
	}
	f.set_buffered(false);
	EXPECT_FALSE(f.had_short_read());
	EXPECT_EQ(f.close(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllModes, LoadsaveModes, testing::ValuesIn([] {
	std::vector<mode_case_t> v;
	for(int mode : ALL_MODES) {
		v.push_back({mode, false});
		v.push_back({mode, true});
	}
	return v;
}()), [](const testing::TestParamInfo<mode_case_t> &info) {
	return std::string(mode_name(info.param.mode)) + (info.param.buffered ? "_buffered" : "_direct");
});


// ---------------------------------------------------------------------------
// exact bytes

TEST(LoadsaveFormat, BinaryIsTheBareLittleEndianConcatenation)
{
	temp_dir_t dir;
	const std::string file = dir.path("b.sve");
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
		uint8 b = 0x12;
		uint16 s = 0x3456;
		uint32 l = 0x789ABCDE;
		sint64 ll = -2;
		bool t = true, fa = false;
		const char *text = "ab";
		const char *null_text = nullptr;
		double d = 1.0;
		f.start_tag("rec");
		f.rdwr_byte(b);
		f.rdwr_short(s);
		f.rdwr_long(l);
		f.rdwr_longlong(ll);
		f.rdwr_bool(t);
		f.rdwr_bool(fa);
		f.rdwr_str(text);
		f.rdwr_str(null_text);
		f.rdwr_double(d);
		f.wr_obj_id((sint16)7);
		f.end_tag("rec");
		ASSERT_EQ(f.close(), nullptr);
	}
	const std::string expected = std::string("Kelvadore 0.120.7.21-pak\n")
		+ std::string("\x12\x56\x34\xDE\xBC\x9A\x78", 7)
		+ std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)
		+ "10" + std::string("\x02\x00" "ab" "\x00\x00", 6)
		+ std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8) + "\x07";
	EXPECT_EQ(read_file(file), expected);
}

TEST(LoadsaveFormat, XmlElementsIndentationAndValueForms)
{
	temp_dir_t dir;
	const std::string file = dir.path("settings.xml");
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), loadsave_t::xml, "settings only/", KEL_SAVEGAME_VER_STR));
		uint8 b = 200;
		uint16 s = 65535;
		sint32 l = -5;
		sint64 ll = 123;
		double pi = 3.14159, neg = -1.5;
		bool t = true;
		const char *text = "a]]>b";
		const char *null_text = nullptr;
		f.start_tag("rec");
		f.rdwr_byte(b);
		f.rdwr_short(s);
		f.start_tag("inner");
		f.rdwr_long(l);
		f.end_tag("inner");
		f.rdwr_longlong(ll);
		f.rdwr_double(pi);
		f.rdwr_double(neg);
		f.rdwr_bool(t);
		f.rdwr_str(text);
		f.rdwr_str(null_text);
		f.wr_obj_id((sint16)3);
		f.end_tag("rec");
		ASSERT_EQ(f.close(), nullptr);
	}
	const std::string expected =
		"<?xml version=\"1.0\"?>\n"
		"<Kelvadore version=\"0.120.7.21\" pak=\"settings only\">\n"
		" <rec>\n"
		"  <i8>-56</i8>\n"
		"  <i16>-1</i16>\n"
		"  <inner>\n"
		"   <i32>-5</i32>\n"
		"  </inner>\n"
		"  <i64>123</i64>\n"
		"  <d1000>3142</d1000>\n"
		"  <d1000>-1499</d1000>\n"
		"  <bool>true</bool>\n"
		"  <![CDATA[a]]]]><![CDATA[>b]]>\n"
		"  <![CDATA[]]>\n"
		"  <id>3</id>\n"
		" </rec>\n"
		"\n</Kelvadore>\n";
	EXPECT_EQ(read_file(file), expected);

	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	EXPECT_STREQ(f.get_pak_name(), "settings only");
	uint8 b;
	uint16 s;
	sint32 l;
	sint64 ll;
	double pi, neg;
	bool t = false;
	const char *text = nullptr;
	const char *null_text = heap_copy("replaced");
	f.start_tag("rec");
	f.rdwr_byte(b);
	f.rdwr_short(s);
	f.start_tag("inner");
	f.rdwr_long(l);
	f.end_tag("inner");
	f.rdwr_longlong(ll);
	f.rdwr_double(pi);
	f.rdwr_double(neg);
	f.rdwr_bool(t);
	f.rdwr_str(text);
	f.rdwr_str(null_text);
	const sint16 id = f.rd_obj_id();
	f.end_tag("rec");
	EXPECT_EQ(b, 200);
	EXPECT_EQ(s, 65535);
	EXPECT_EQ(l, -5);
	EXPECT_EQ(ll, 123);
	EXPECT_DOUBLE_EQ(pi, 3.142000001);
	EXPECT_DOUBLE_EQ(neg, -1.498999999);
	EXPECT_TRUE(t);
	EXPECT_STREQ(text, "a]]>b");
	EXPECT_EQ(null_text, nullptr);
	EXPECT_EQ(id, 3);
	guarded_free(const_cast<char *>(text));
}

TEST(LoadsaveFormat, CompressedFilesCarryTheHeaderAndBzip2TheTrailingZero)
{
	temp_dir_t dir;
	for(int mode : {loadsave_t::zipped, loadsave_t::bzip2}) {
		SCOPED_TRACE(mode_name(mode));
		const std::string file = dir.path("c.sve");
		{
			loadsave_t f;
			ASSERT_TRUE(f.wr_open(file.c_str(), mode, "/home/u/paks/pak128.britain/", KEL_SAVEGAME_VER_STR));
			// Enough data that a bzip2 file is longer than the 80 bytes a
			// reader needs to recognise it.
			for(uint32 i = 0; i < 200; i++) {
				f.rdwr_long(i);
			}
			ASSERT_EQ(f.close(), nullptr);
		}
		const std::string raw = read_file(file);
		const std::string content = (mode == loadsave_t::zipped) ? gunzip(raw) : bunzip2(raw);
		EXPECT_EQ(content.substr(0, content.find('\n') + 1), "Kelvadore 0.120.7.21-pak128.britain\n");
		const size_t body = content.size() - content.find('\n') - 1;
		if(mode == loadsave_t::bzip2) {
			ASSERT_EQ(body, 801u);
			EXPECT_EQ(content.back(), '\0');
			EXPECT_EQ(content.substr(content.size() - 5, 4), std::string("\xC7\x00\x00\x00", 4));
		}
		else {
			EXPECT_EQ(body, 800u);
		}
	}
}

TEST(LoadsaveFormat, PaksetNameComesFromTheLastPathComponent)
{
	struct { const char *pak_path; const char *name; } cases[] = {
		{ "pak128/", "pak128" },
		{ "/home/user/paks/pak64/", "pak64" },
		{ "C:\\games\\paks\\pak.german\\", "pak.german" },
		{ "d:pak192/", "pak192" },
		{ "settings only/", "settings only" },
		{ "cache", "cach" },
		{ "temp", "tem" },
		{ "x/", "x" },
	};
	temp_dir_t dir;
	const std::string file = dir.path("p.sve");
	for(auto &c : cases) {
		SCOPED_TRACE(c.pak_path);
		for(int mode : {loadsave_t::binary, loadsave_t::xml}) {
			{
				loadsave_t f;
				ASSERT_TRUE(f.wr_open(file.c_str(), mode, c.pak_path, KEL_SAVEGAME_VER_STR));
				EXPECT_STREQ(f.get_pak_name(), c.name);
			}
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str()));
			EXPECT_STREQ(f.get_pak_name(), c.name);
		}
	}
}

TEST(LoadsaveFormat, LongPaksetNameKeepsTheBinaryHeaderReadable)
{
	temp_dir_t dir;
	const std::string file = dir.path("long.sve");
	const std::string folder = "/paks/" + std::string(70, 'p') + "/";
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), loadsave_t::binary, folder.c_str(), KEL_SAVEGAME_VER_STR));
		sint32 v = 0x11223344;
		f.rdwr_long(v);
		ASSERT_EQ(f.close(), nullptr);
	}
	const std::string content = read_file(file);
	EXPECT_LE(content.find('\n') + 1, 79u);

	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	EXPECT_EQ(std::string(f.get_pak_name()), std::string(57, 'p'));
	sint32 v = 0;
	f.rdwr_long(v);
	EXPECT_EQ(v, 0x11223344);
	EXPECT_FALSE(f.had_short_read());
}


// ---------------------------------------------------------------------------
// version texts and headers

TEST(LoadsaveVersion, VersionTextsPack)
{
	struct { const char *text; uint32 version; uint8 branch; const char *pak; } cases[] = {
		{ "0.120.7.18", 120007, 18, "" },
		{ "0.120.7.18-mypak", 120007, 18, "mypak" },
		{ "0.120.7-mypak", 120007, 0, "mypak" },
		{ "0.120.4.14", 120006, 14, "" },
		{ "0.120.2.17", 120006, 17, "" },
		{ "0.120.4.13", 120004, 13, "" },
		{ "0.120.4.18", 120004, 18, "" },
		{ "0.99.17zipmypak", 99017, 0, "mypak" },
		{ "0.99.17binmypak", 99017, 0, "mypak" },
		{ "0.99.5zipmypak", 99005, 0, "" },         // too old to name a pakset
		{ "0.102.2.2", 102002, 0, "" },
		{ "0.101.0xyz", 0, 0, "(broken)" },
		{ "0.111.3-pak\ttail", 111003, 0, "pak" },  // stops at a control character
		{ "0.120", 0, 0, "" },
		{ "0.120.", 0, 0, "" },
		{ "0.", 0, 0, "" },
		{ "nothing", 0, 0, "" },
		{ "", 0, 0, "" },
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.text);
		char pak[64] = "untouched";
		const uint64 v = loadsave_t::int_version(c.text, nullptr, pak);
		EXPECT_EQ((uint32)v, c.version);
		EXPECT_EQ((uint8)(v >> 32), c.branch);
		EXPECT_EQ(v >> 40, 0u);
		EXPECT_STREQ(pak, c.pak);
	}
	// A pakset name is cut to 63 characters; absurd numbers wrap harmlessly.
	char pak[64];
	const std::string long_name = "0.120.7.18-" + std::string(100, 'n');
	loadsave_t::int_version(long_name.c_str(), nullptr, pak);
	EXPECT_EQ(std::string(pak), std::string(63, 'n'));
	loadsave_t::int_version("99999999999999.99999999999.9999999999999.999999999", nullptr, pak);
	EXPECT_EQ(loadsave_t::int_version("0.120.7.18", nullptr, nullptr), 120007u | (18ull << 32));
}

TEST(LoadsaveVersion, OpenFailuresGiveTheirErrorCodes)
{
	std::string bz_garbage = "BZh9";
	for(int i = 0; i < 100; i++) {
		bz_garbage += (char)('a' + i % 26);
	}
	struct { const char *what; std::string bytes; int code; } cases[] = {
		{ "bzip2 magic, broken stream", bz_garbage, 2 },
		{ "bzip2 magic, a short broken stream", "BZh91AY&SY tiny", 2 },
		{ "empty file", "", 4 },
		{ "no header", "hello world\n", 4 },
		{ "version packs to 0", "Kelvadore 0.120\n", 4 },
		{ "other root element", "<?xml version=\"1.0\"?>\n<Other version=\"0.120.7.18\" pak=\"p\">\n", 4 },
		{ "root element cut short", "<?xml version=\"1.0\"?>\n<Kelvadore vers", 4 },
		{ "no closing quote", "<?xml version=\"1.0\"?>\n<Kelvadore version=\"0.120.7.18", 4 },
		{ "xml version 0", "<?xml version=\"1.0\"?>\n<Kelvadore version=\"0.120\" pak=\"p\">\n", 4 },
		{ "xml from a newer program", "<?xml version=\"1.0\"?>\n<Kelvadore version=\"0.121.0\" pak=\"p\">\n</Kelvadore>\n", 5 },
	};
	temp_dir_t dir;
	const std::string file = dir.path("bad.sve");
	for(auto &c : cases) {
		SCOPED_TRACE(c.what);
		write_file(file, c.bytes);
		loadsave_t f;
		EXPECT_FALSE(f.rd_open(file.c_str()));
		EXPECT_EQ(f.get_error(), c.code);
	}
	loadsave_t f;
	EXPECT_FALSE(f.rd_open(dir.path("missing.sve").c_str()));
	EXPECT_EQ(f.get_error(), 1);
	// The destructor reports the failure.
	const std::string log = log_of([&] { loadsave_t g; g.rd_open(dir.path("missing.sve").c_str()); });
	EXPECT_NE(log.find("failed reading with error 1"), std::string::npos) << log;
}

TEST(LoadsaveVersion, HeaderVariantsThatOpen)
{
	temp_dir_t dir;
	const std::string file = dir.path("h.sve");
	struct { const char *what; std::string bytes; uint32 version; const char *pak; bool xml; } cases[] = {
		// A binary file of a newer version opens; its reader decides.
		{ "newer binary", "Kelvadore 0.121.0-pak\n", 121000, "pak", false },
		{ "no pakset name", "Kelvadore 0.120.7.18\n", 120007, "(unknown)", false },
		{ "old header", "Kelvadore 0.99.17zipmypak\n", 99017, "mypak", false },
		{ "plain xml", xml_file(""), 120007, "pak", true },
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.what);
		write_file(file, c.bytes);
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		EXPECT_EQ(f.get_error(), 0);
		EXPECT_EQ(f.get_version(), c.version);
		EXPECT_STREQ(f.get_pak_name(), c.pak);
		EXPECT_EQ(f.is_xml(), c.xml);
		// Plain files are read through zlib: a plain XML file is mode 6.
		EXPECT_TRUE(f.is_zipped());
		EXPECT_FALSE(f.is_bzip2());
	}
}

TEST(LoadsaveVersion, StreamCanBeReopened)
{
	temp_dir_t dir;
	const std::string a = dir.path("a.sve"), b = dir.path("b.xml");
	loadsave_t f;
	sint32 v = 42;
	ASSERT_TRUE(f.wr_open(a.c_str(), loadsave_t::zipped, "pak/", KEL_SAVEGAME_VER_STR));
	f.rdwr_long(v);
	ASSERT_TRUE(f.wr_open(b.c_str(), loadsave_t::xml, "pak/", KEL_SAVEGAME_VER_STR));   // closes a
	v = 43;
	f.rdwr_long(v);
	ASSERT_TRUE(f.rd_open(a.c_str()));   // closes b
	f.rdwr_long(v);
	EXPECT_EQ(v, 42);
	ASSERT_TRUE(f.rd_open(b.c_str()));
	f.rdwr_long(v);
	EXPECT_EQ(v, 43);
	EXPECT_EQ(f.close(), nullptr);
	EXPECT_EQ(f.close(), nullptr);   // closing twice is harmless
	EXPECT_TRUE(f.is_xml());         // the mode stays readable after closing
}


// ---------------------------------------------------------------------------
// primitives

TEST(LoadsavePrimitives, BinaryBoolIsACharacterAndAnyOtherByteIsFalse)
{
	temp_dir_t dir;
	const std::string file = dir.path("bool.sve");
	write_file(file, "Kelvadore 0.120.7.18-pak\n10x");
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	bool a = false, b = true, c = true, d = true;
	f.rdwr_bool(a);
	f.rdwr_bool(b);
	f.rdwr_bool(c);
	EXPECT_FALSE(f.had_short_read());
	f.rdwr_bool(d);   // past the end
	EXPECT_TRUE(a);
	EXPECT_FALSE(b);
	EXPECT_FALSE(c);
	EXPECT_FALSE(d);
	uint8 byte = 0;
	f.rdwr_byte(byte);
	EXPECT_EQ(byte, 255);
	EXPECT_TRUE(f.had_short_read());
}

TEST(LoadsavePrimitives, XmlNumbersReadSignedAndUnsignedFormsAlike)
{
	temp_dir_t dir;
	const std::string file = dir.path("n.xml");
	write_file(file, xml_file(
		" <i8>200</i8>\n <i8>-56</i8>\n <i16>65535</i16>\n <i32>4294967295</i32>\n"
		" <i32>+7</i32>\n <i32>-0012</i32>\n <i32></i32>\n <i32>12 junk</i32>\n"
		" <i64>-9223372036854775808</i64>\n <i64>99999999999999999999999</i64>\n"));
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	uint8 a, b;
	uint16 c;
	uint32 d;
	sint32 e, g, h, i;
	sint64 j, k;
	f.rdwr_byte(a);
	f.rdwr_byte(b);
	f.rdwr_short(c);
	f.rdwr_long(d);
	f.rdwr_long(e);
	f.rdwr_long(g);
	f.rdwr_long(h);
	f.rdwr_long(i);
	f.rdwr_longlong(j);
	f.rdwr_longlong(k);   // wraps, no undefined behaviour
	EXPECT_EQ(a, 200);
	EXPECT_EQ(b, 200);
	EXPECT_EQ(c, 65535);
	EXPECT_EQ(d, 4294967295u);
	EXPECT_EQ(e, 7);
	EXPECT_EQ(g, -12);
	EXPECT_EQ(h, 0);
	EXPECT_EQ(i, 12);
	EXPECT_EQ(j, INT64_MIN);
	EXPECT_EQ(f.close(), nullptr);
}

TEST(LoadsavePrimitives, LongTextsAreCutAtTheLengthLimitOnACharacterBoundary)
{
	// 40000 ASCII characters: the first 32767 are kept. Two-byte characters:
	// the limit falls inside one, which is dropped whole.
	struct { const char *what; std::string text; size_t kept; } cases[] = {
		{ "ascii", std::string(40000, 'a'), 32767 },
		{ "two-byte characters", [] { std::string s; while(s.size() < 40000) s += "\xC3\xA9"; return s; }(), 32766 },
	};
	temp_dir_t dir;
	const std::string file = dir.path("long.sve");
	for(auto &c : cases) {
		for(int mode : {loadsave_t::binary, loadsave_t::xml}) {
			SCOPED_TRACE(std::string(c.what) + " " + mode_name(mode));
			const std::string log = log_of([&] {
				loadsave_t f;
				ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
				const char *text = c.text.c_str();
				f.rdwr_str(text);
				sint32 after = 77;
				f.rdwr_long(after);
				ASSERT_EQ(f.close(), nullptr);
			});
			EXPECT_NE(log.find("cut to"), std::string::npos) << log;
			if(mode == loadsave_t::binary) {
				const std::string content = read_file(file);
				const size_t at = content.find('\n') + 1;
				EXPECT_EQ((uint8)content[at] | (uint8)content[at + 1] << 8, (int)c.kept);
			}
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str()));
			const char *text = nullptr;
			f.rdwr_str(text);
			sint32 after = 0;
			f.rdwr_long(after);
			ASSERT_NE(text, nullptr);
			EXPECT_EQ(std::string(text), c.text.substr(0, c.kept));
			EXPECT_EQ(after, 77);
			guarded_free(const_cast<char *>(text));
		}
	}
}

TEST(LoadsavePrimitives, FixedBufferTextsInBothRepresentations)
{
	temp_dir_t dir;
	const std::string file = dir.path("buf.sve");
	for(int mode : {loadsave_t::binary, loadsave_t::xml}) {
		SCOPED_TRACE(mode_name(mode));
		{
			loadsave_t f;
			ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
			char fits[8] = "1234567";
			char too_long[16] = "0123456789";
			f.rdwr_str(fits, sizeof(fits));
			f.rdwr_str(too_long, sizeof(too_long));
			ASSERT_EQ(f.close(), nullptr);
		}
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		char buf[8];
		f.rdwr_str(buf, sizeof(buf));
		EXPECT_STREQ(buf, "1234567");
		const std::string text = fatal_text([&] { f.rdwr_str(buf, sizeof(buf)); });
		if(mode == loadsave_t::xml) {
			EXPECT_NE(text.find("loadsave_t::rdwr_str() - string too long (exceeded 8 characters)"), std::string::npos) << text;
		}
		else {
			EXPECT_NE(text.find("loadsave_t::rdwr_str() - string longer (10) than allowed size (8)"), std::string::npos) << text;
		}
	}
}

TEST(LoadsavePrimitives, NameMarkersOfOldFiles)
{
	temp_dir_t dir;
	const std::string file = dir.path("ids.sve");
	for(int mode : {loadsave_t::binary, loadsave_t::xml}) {
		SCOPED_TRACE(mode_name(mode));
		{
			loadsave_t f;
			ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
			f.wr_obj_id("bahnhof");
			f.wr_obj_id("a_rather_long_name");
			sint32 v = 5;
			f.rdwr_long(v);
			char ignored[4] = "xyz";
			f.rd_obj_id(ignored, sizeof(ignored));   // does nothing when saving
			ASSERT_EQ(f.close(), nullptr);
		}
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		char name[32], small[8];
		f.rd_obj_id(name, sizeof(name));
		f.rd_obj_id(small, sizeof(small));
		EXPECT_STREQ(name, "bahnhof");
		EXPECT_STREQ(small, "a_rathe");
		// In binary files the rest of a cut marker stays in the stream.
		if(mode == loadsave_t::xml) {
			sint32 v = 0;
			f.rdwr_long(v);
			EXPECT_EQ(v, 5);
		}
	}
	{
		// At the end of the data: an empty name, and the id of an empty entry.
		write_file(file, "Kelvadore 0.120.7.18-pak\n");
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		char name[8] = "junk";
		f.rd_obj_id(name, sizeof(name));
		EXPECT_STREQ(name, "");
		EXPECT_EQ(f.rd_obj_id(), -1);
	}
}


// ---------------------------------------------------------------------------
// texts in XML: sections, old forms, lengths

TEST(LoadsaveXmlText, SectionsAndOlderFormsRead)
{
	temp_dir_t dir;
	const std::string file = dir.path("t.xml");
	write_file(file, xml_file(
		" <![CDATA[plain]]>\n"
		" <![CDATA[one]]]]><![CDATA[>two]]><![CDATA[ three]]>\n"
		" <![CDATA[]]>\n"
		" <![CDATA[next element follows at once]]><i32>9</i32>\n"
		" <string>old form</string>\n"
		" <string>a </strin and more</string>\n"
		" <![CDATA[x]]>\n"));
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	const char *expected[] = { "plain", "one]]>two three", nullptr, "next element follows at once" };
	for(const char *e : expected) {
		const char *text = nullptr;
		f.rdwr_str(text);
		EXPECT_STREQ(text, e);
		guarded_free(const_cast<char *>(text));
	}
	sint32 v = 0;
	f.rdwr_long(v);
	EXPECT_EQ(v, 9);
	plainstring s;
	f.rdwr_str(s);
	EXPECT_STREQ(s, "old form");
	char buf[8];
	f.rdwr_str(buf, sizeof(buf));   // the old form is cut, not refused
	EXPECT_STREQ(buf, "a </str");
	f.rdwr_str(buf, sizeof(buf));
	EXPECT_STREQ(buf, "x");
	EXPECT_FALSE(f.is_eof());
	EXPECT_EQ(f.close(), nullptr);
}

TEST(LoadsaveXmlText, OverlongTextInAFileIsCutAndTheStreamStaysInStep)
{
	temp_dir_t dir;
	const std::string file = dir.path("huge.xml");
	std::string text;
	while(text.size() < 40000) {
		text += "\xE2\x82\xAC";   // three bytes each; 32767 falls inside one
	}
	write_file(file, xml_file(" <![CDATA[" + text + "]]>\n <i32>5</i32>\n"));
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	const char *got = nullptr;
	const std::string log = log_of([&] { f.rdwr_str(got); });
	EXPECT_NE(log.find("cut to 32766 bytes"), std::string::npos) << log;
	ASSERT_NE(got, nullptr);
	EXPECT_EQ(std::string(got), text.substr(0, 32766));
	guarded_free(const_cast<char *>(got));
	sint32 v = 0;
	f.rdwr_long(v);
	EXPECT_EQ(v, 5);
}


// ---------------------------------------------------------------------------
// malformed XML ends with the fatal error that names it

TEST(LoadsaveXmlErrors, MalformedElementsAreFatal)
{
	struct { const char *body; void (*read)(loadsave_t &); const char *message; } cases[] = {
		{ "<i16>5</i16>", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); },
		  "loadsave_t::rdwr_xml_number() - expected \"<i32>\", got \"<i16>\"" },
		{ "<i32>5x</i32>", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); },
		  "loadsave_t::rdwr_xml_number() - type i32, found x in number!" },
		{ "<i32>5-</i32>", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); },
		  "type i32, found - in number!" },
		{ "<i32>5<i32>", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); },
		  "loadsave_t::rdwr_xml_number() - missing '/' (not closing tag)" },
		{ "<i32>5</i16>", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); },
		  "loadsave_t::rdwr_xml_number() - expected \"</i32>\", got \"</i16>\"" },
		{ "<boo>true</bool>", [](loadsave_t &f) { bool b = false; f.rdwr_bool(b); },
		  "loadsave_t::rdwr_bool() - expected \"<bool>\", got \"<boo>t\"" },
		{ "<bool>true</boxl>", [](loadsave_t &f) { bool b = false; f.rdwr_bool(b); },
		  "loadsave_t::rdwr_bool() - expected \"</bool>\", got \"</boxl>\"" },
		{ "<i32>5</i32>", [](loadsave_t &f) { const char *s = nullptr; f.rdwr_str(s); },
		  "loadsave_t::rdwr_str() - expected str \"<![CDATA[\", got \"i32>5</\"" },
		{ "<req>", [](loadsave_t &f) { f.start_tag("rec"); },
		  "loadsave_t::start_tag() - expected \"rec\", got \"req\"" },
		{ "<id\"x\">", [](loadsave_t &f) { char b[8]; f.rd_obj_id(b, sizeof(b)); },
		  "loadsave_t::rd_obj_id() - expected id str \"<id=\"\", got \"id\"x\"" },
		{ "<id=\"x\" >", [](loadsave_t &f) { char b[8]; f.rd_obj_id(b, sizeof(b)); },
		  "loadsave_t::rd_obj_id() - id tag not properly closed!" },
		{ "", [](loadsave_t &f) { f.wr_obj_id((sint16)1); },
		  "loadsave_t::wr_obj_id() - must be only called during saving!" },
	};
	temp_dir_t dir;
	const std::string file = dir.path("bad.xml");
	for(auto &c : cases) {
		SCOPED_TRACE(c.body);
		// No root end: data that simply stops must be refused as well.
		write_file(file, std::string("<?xml version=\"1.0\"?>\n<Kelvadore version=\"0.120.7.18\" pak=\"p\">\n ") + c.body);
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		const std::string text = fatal_text([&] { c.read(f); });
		EXPECT_NE(text.find(c.message), std::string::npos) << text;
	}
}

TEST(LoadsaveXmlErrors, DataEndingInsideAnElementIsFatalNotAHang)
{
	struct { const char *body; void (*read)(loadsave_t &); const char *message; } cases[] = {
		{ "", [](loadsave_t &f) { f.start_tag("rec"); }, "savegame corrupt, not enough data" },
		{ "<rec", [](loadsave_t &f) { f.start_tag("rec"); }, "savegame corrupt, not enough data" },
		{ "<i32", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); }, "savegame corrupt, not enough data" },
		{ "<i32>12", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); }, "missing '/' (not closing tag)" },
		{ "<i32>12 ", [](loadsave_t &f) { sint32 v = 0; f.rdwr_long(v); }, "savegame corrupt, not enough data" },
		{ "<bool>tr", [](loadsave_t &f) { bool b = false; f.rdwr_bool(b); }, "savegame corrupt, not enough data" },
		{ "<![CDATA[abc]]", [](loadsave_t &f) { const char *s = nullptr; f.rdwr_str(s); }, "savegame corrupt, not enough data" },
		{ "<string>abc</str", [](loadsave_t &f) { const char *s = nullptr; f.rdwr_str(s); }, "savegame corrupt, not enough data" },
		{ "</rec", [](loadsave_t &f) { f.end_tag("rec"); }, "savegame corrupt, not enough data" },
	};
	temp_dir_t dir;
	for(int mode : {loadsave_t::xml, loadsave_t::xml_zipped, loadsave_t::xml_bzip2}) {
		for(auto &c : cases) {
			SCOPED_TRACE(std::string(mode_name(mode)) + ": " + c.body);
			// Written through the stream so every compression is covered;
			// the root end tag is replaced by the cut element.
			const std::string file = dir.path("cut.xml");
			{
				const std::string plain = dir.path("plain.xml");
				write_file(plain, std::string("<?xml version=\"1.0\"?>\n<Kelvadore version=\"0.120.7.18\" pak=\"p\">\n") + c.body);
				if(mode == loadsave_t::xml) {
					std::filesystem::rename(plain, file);
				}
				else if(mode == loadsave_t::xml_zipped) {
					gzFile g = gzopen(file.c_str(), "wb");
					const std::string bytes = read_file(plain);
					gzwrite(g, bytes.data(), (unsigned)bytes.size());
					gzclose(g);
				}
				else {
					// Enough bytes that the file is taken for bzip2, ending
					// with the cut element.
					std::string bytes = read_file(plain);
					bytes.insert(bytes.find('\n', 25) + 1, std::string(200, ' ') + "\n");
					FILE *fp = fopen(file.c_str(), "wb");
					int bse;
					BZFILE *bz = BZ2_bzWriteOpen(&bse, fp, 9, 0, 30);
					BZ2_bzWrite(&bse, bz, bytes.data(), (int)bytes.size());
					BZ2_bzWriteClose(&bse, bz, 0, nullptr, nullptr);
					fclose(fp);
				}
			}
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str())) << f.get_error();
			const std::string text = fatal_text([&] { c.read(f); });
			// An unbuffered bzip2 read that reaches the end of the stream
			// delivers nothing (the writer's trailing zero byte keeps real
			// data away from it), so there the element may break off one byte
			// earlier and another fatal error names it.
			EXPECT_NE(text.find(mode == loadsave_t::xml_bzip2 ? "FATAL ERROR: loadsave_t::" : c.message), std::string::npos) << text;
		}
	}
}

TEST(LoadsaveXmlErrors, IdsInTheWrongDirectionAreFatal)
{
	temp_dir_t dir;
	const std::string file = dir.path("ids.sve");
	loadsave_t f;
	ASSERT_TRUE(f.wr_open(file.c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
	const std::string text = fatal_text([&] { f.rd_obj_id(); });
	EXPECT_NE(text.find("loadsave_t::rd_obj_id() - must be only called during reading!"), std::string::npos) << text;
}


// ---------------------------------------------------------------------------
// short reads and write failures

TEST(LoadsaveShortRead, TruncatedFilesAreReportedNotSilentlyAccepted)
{
	temp_dir_t dir;
	for(int mode : {loadsave_t::binary, loadsave_t::zipped, loadsave_t::bzip2}) {
		SCOPED_TRACE(mode_name(mode));
		const std::string file = dir.path("t.sve");
		// Several bzip2 blocks, so that the first survives the cut.
		const uint32 count = 600000;
		{
			loadsave_t f;
			ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
			for(uint32 i = 0; i < count; i++) {
				uint32 v = i * 2654435761u;
				f.rdwr_long(v);
			}
			ASSERT_EQ(f.close(), nullptr);
		}
		// The intact file reads to its end without complaint.
		{
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str()));
			for(uint32 i = 0; i < count; i++) {
				uint32 v = 0;
				f.rdwr_long(v);
				ASSERT_EQ(v, i * 2654435761u);
			}
			EXPECT_FALSE(f.had_short_read());
			EXPECT_EQ(f.close(), nullptr);
		}
		const std::string whole = read_file(file);
		write_file(file, whole.substr(0, whole.size() / 2));
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		uint32 last = 0xFFFFFFFF;
		for(uint32 i = 0; i < count; i++) {
			f.rdwr_long(last);
		}
		EXPECT_TRUE(f.had_short_read());
		const char *err = nullptr;
		const std::string log = log_of([&] { err = f.close(); });
		EXPECT_NE(err, nullptr);
		EXPECT_NE(log.find("ended early"), std::string::npos) << log;
		EXPECT_TRUE(f.had_short_read());
	}
}

TEST(LoadsaveSafeWrite, FailedWriteKeepsThePreviousFile)
{
	temp_dir_t dir;
	const std::string file = dir.path("keep.sve");
	write_file(file, "previous game");
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
		// Until the stream is closed, the old file is untouched.
		EXPECT_EQ(read_file(file), "previous game");
		ASSERT_EQ(f.close(), nullptr);
	}
	EXPECT_NE(read_file(file), "previous game");

	// /dev/full fails every write: close reports it and nothing is renamed.
	if(std::filesystem::exists("/dev/full")) {
		const std::string link = dir.path("full.sve");
		for(int mode : {loadsave_t::binary, loadsave_t::zipped, loadsave_t::bzip2}) {
			SCOPED_TRACE(mode_name(mode));
			std::filesystem::remove(link + ".tmp");
			std::filesystem::create_symlink("/dev/full", link + ".tmp");
			write_file(link, "previous game");
			loadsave_t f;
			ASSERT_TRUE(f.wr_open(link.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
			std::string data(300000, 'x');
			const char *text = data.c_str();
			for(int i = 0; i < 10; i++) {
				f.rdwr_str(text);
			}
			EXPECT_NE(f.close(), nullptr);
			EXPECT_EQ(read_file(link), "previous game");
		}
	}
	// A folder that does not exist cannot be written into.
	loadsave_t f;
	EXPECT_FALSE(f.wr_open(dir.path("no/such/dir.sve").c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
	EXPECT_EQ(f.get_error(), 0);
}


// ---------------------------------------------------------------------------
// buffered mode

namespace {

// A pattern that compresses a little and shows any shifted or lost byte.
std::string pattern(size_t n, uint32 seed)
{
	std::string s(n, '\0');
	uint32 x = seed;
	for(size_t i = 0; i < n; i++) {
		x = x * 1103515245u + 12345u;
		s[i] = (char)((i % 7 == 0) ? ' ' : 'a' + (x >> 16) % 26);
	}
	return s;
}

// Data written through the buffered stream in one call.
void write_buffered(const std::string &file, int mode, const std::string &data)
{
	loadsave_t f;
	ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
	f.set_buffered(true);
	ASSERT_EQ(f.write(data.data(), data.size()), data.size());
	f.set_buffered(false);
	ASSERT_EQ(f.close(), nullptr);
}

// A small file of n distinct values; large enough to be recognised as
// bzip2 (a reader needs 80 bytes of it).
void write_values(const std::string &file, int mode, uint32 n)
{
	loadsave_t f;
	ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
	for(uint32 i = 0; i < n; i++) {
		uint32 v = i * 2654435761u;
		f.rdwr_long(v);
	}
	ASSERT_EQ(f.close(), nullptr);
}

// Write sizes that straddle the buffer ends at different offsets.
const size_t CHUNKS[] = { 1, 7, 4096, 65535, 1, 300000, 3, 1048575, 12345 };

} // namespace

class LoadsaveBuffered : public testing::TestWithParam<int> {};

TEST_P(LoadsaveBuffered, DataAcrossBufferEndsSurvivesInBothDirections)
{
	const int mode = GetParam();
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("buf.sve");
	// The last total is more than the queue holds, so buffers are reused.
	std::vector<size_t> totals = {B - 1, B, B + 1, 2 * B, 3 * B + B / 2, (loadsave_t::QUEUE_BUFFERS + 2) * B + 3};
	if(!(mode & loadsave_t::bzip2)) {
		// A bzip2 file this small is shorter than the 80 bytes by which a
		// reader recognises bzip2.
		totals.insert(totals.begin(), {0, 1});
	}
	for(size_t total : totals) {
		SCOPED_TRACE(total);
		const std::string data = pattern(total, (uint32)total);
		{
			loadsave_t f;
			ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
			f.set_buffered(true);
			size_t done = 0;
			for(size_t k = 0; done < total; k++) {
				const size_t n = std::min(CHUNKS[k % std::size(CHUNKS)], total - done);
				ASSERT_EQ(f.write(data.data() + done, n), n);
				done += n;
			}
			f.set_buffered(false);
			ASSERT_EQ(f.close(), nullptr);
		}
		const std::string content = content_of(file, mode);
		const size_t body = content.find('\n') + 1;
		ASSERT_EQ(content.size() - body, total + ((mode & loadsave_t::bzip2) ? 1 : 0));
		EXPECT_TRUE(content.compare(body, total, data) == 0);

		for(bool buffered : {true, false}) {
			SCOPED_TRACE(buffered ? "buffered read" : "direct read");
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str()));
			f.set_buffered(buffered);
			std::string got(total, '\0');
			size_t done = 0;
			for(size_t k = 3; done < total; k++) {
				const size_t n = std::min(CHUNKS[k % std::size(CHUNKS)], total - done);
				ASSERT_EQ(f.read(got.data() + done, n), n);
				done += n;
			}
			EXPECT_TRUE(got == data);
			f.set_buffered(false);
			EXPECT_FALSE(f.had_short_read());
		}
	}
}

TEST_P(LoadsaveBuffered, AReaderThatStartsLateGetsTheDataInOrder)
{
	// The background thread may fill everything it can before the first
	// read (the whole queue); the buffer the reader starts with must not be
	// among them, and the buffers given back are filled again in order.
	const int mode = GetParam();
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("late.sve");
	const std::string data = pattern((loadsave_t::QUEUE_BUFFERS + 2) * B + 5, 11);
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		f.set_buffered(true);
		ASSERT_EQ(f.write(data.data(), B), B);
		ASSERT_EQ(f.write(data.data() + B, data.size() - B), data.size() - B);
		f.set_buffered(false);
		ASSERT_EQ(f.close(), nullptr);
	}
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	f.set_buffered(true);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	std::string got(data.size(), '\0');
	for(size_t done = 0; done < got.size(); done += 4096) {
		const size_t n = std::min<size_t>(4096, got.size() - done);
		ASSERT_EQ(f.read(got.data() + done, n), n);
	}
	EXPECT_TRUE(got == data);
	f.set_buffered(false);
}

TEST_P(LoadsaveBuffered, WorkForTheWaitsRunsOnTheReadersThreadUntilItSaysDone)
{
	// While the reader waits for the background thread, it runs the work
	// given for the waits, piece by piece, never again once the work says
	// it is done, and takes the next buffer as soon as one is there (a work
	// that never ends must not keep the reader from its data).
	const int mode = GetParam();
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("waits.sve");
	const std::string data = pattern((loadsave_t::QUEUE_BUFFERS + 2) * B + 5, 23);
	write_buffered(file, mode, data);
	struct work_t
	{
		uint32 pieces;  // the work's pieces, 0 for one that never ends
		uint32 calls = 0;
		uint32 on_other_threads = 0;
		std::thread::id reader;
	};
	const auto piece = [](void *p) {
		work_t &w = *static_cast<work_t *>(p);
		w.calls++;
		w.on_other_threads += std::this_thread::get_id() == w.reader ? 0 : 1;
		std::this_thread::sleep_for(std::chrono::microseconds(50));
		return w.pieces == 0 || w.calls < w.pieces;
	};
	uint32 endless_calls = 0;
	for(const uint32 pieces : { 1u, 3u, 0u }) {
		SCOPED_TRACE(testing::Message() << pieces << " pieces");
		work_t work{ pieces, 0, 0, std::this_thread::get_id() };
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		f.set_wait_work(piece, &work);
		f.set_buffered(true);
		std::string got(data.size(), '\0');
		for(size_t done = 0; done < got.size(); done += 4096) {
			const size_t n = std::min<size_t>(4096, got.size() - done);
			ASSERT_EQ(f.read(got.data() + done, n), n);
		}
		EXPECT_TRUE(got == data);
		EXPECT_FALSE(f.had_short_read());
		f.set_buffered(false);
		EXPECT_EQ(work.on_other_threads, 0u);
		if(pieces > 0) {
			EXPECT_LE(work.calls, pieces);
		}
		else {
			endless_calls = work.calls;
		}
	}
	if(mode != loadsave_t::binary) {
		// The reader starts at once, the first buffer takes its thread a
		// few milliseconds to decompress: it waits at least there.
		EXPECT_GT(endless_calls, 0u);
	}
}

TEST_P(LoadsaveBuffered, SwitchingOnAndOffWithoutDataEndsTheThread)
{
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("empty.sve");
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		for(int i = 0; i < 3; i++) {
			f.set_buffered(true);
			f.set_buffered(false);
		}
		f.set_buffered(true);
		for(uint32 i = 0; i < 64; i++) {
			uint32 v = i * 2654435761u;
			f.rdwr_long(v);
		}
		// The destructor switches buffering off and closes.
	}
	{
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		f.set_buffered(true);
		f.set_buffered(false);
	}
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	f.set_buffered(true);
	uint32 v = 7;
	f.rdwr_long(v);
	EXPECT_EQ(v, 0u);
	f.rdwr_long(v);
	EXPECT_EQ(v, 2654435761u);
	// Unread data is dropped when switching off.
	f.set_buffered(false);
}

TEST_P(LoadsaveBuffered, NotAtEndWhileBufferedBytesRemain)
{
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("eof.sve");
	write_values(file, mode, 64);
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	f.set_buffered(true);
	// The background thread has read the whole file by now; the stream is
	// still not at its end while a byte is left in a buffer.
	char buf[255];
	ASSERT_EQ(f.read(buf, sizeof(buf)), sizeof(buf));
	EXPECT_FALSE(f.is_eof());
	f.set_buffered(false);
}

TEST_P(LoadsaveBuffered, DirectReadsKeepTheirOrderAndEndAcrossSwitches)
{
	// Direct reads fetch ahead of what they deliver: those bytes come next
	// when buffering is switched on, and the end shows only once a read
	// asked for more than was left.
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("direct.sve");
	const std::string data = pattern(200000, 5);
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		ASSERT_EQ(f.write(data.data(), data.size()), data.size());
		ASSERT_EQ(f.close(), nullptr);
	}
	// Each case: bytes read directly, then buffered, then directly to the end.
	const size_t cases[][2] = { { 1, 0 }, { 17, 30000 }, { 16384, 16384 }, { 70001, 5 }, { 199999, 0 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c[0]);
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		std::string got(data.size(), '\0');
		size_t done = 0;
		for(size_t k = 0; done < c[0]; k++) {
			const size_t n = std::min(CHUNKS[k % std::size(CHUNKS)], c[0] - done);
			ASSERT_EQ(f.read(got.data() + done, n), n);
			done += n;
		}
		EXPECT_FALSE(f.is_eof());
		if(c[1] > 0) {
			f.set_buffered(true);
			ASSERT_EQ(f.read(got.data() + done, c[1]), c[1]);
			done += c[1];
			f.set_buffered(false);
			// What the background thread had fetched is dropped.
			got.resize(done);
			EXPECT_TRUE(got == data.substr(0, done));
			continue;
		}
		ASSERT_EQ(f.read(got.data() + done, data.size() - done), data.size() - done);
		EXPECT_TRUE(got == data);
		if(!(mode & loadsave_t::bzip2)) {
			// bzip2 files carry one more byte, which readers never ask for.
			EXPECT_FALSE(f.is_eof());
			char more;
			EXPECT_EQ(f.read(&more, 1), 0u);
			EXPECT_TRUE(f.is_eof());
			EXPECT_TRUE(f.had_short_read());
		}
	}
}

// A record of every fixed-size primitive: 25 bytes in a binary file.
struct mixed_record_t
{
	uint8 u8 = 0;
	sint16 s16 = 0;
	uint32 u32 = 0;
	sint8 s8 = 0;
	sint64 s64 = 0;
	double d = 0;
	bool b = false;
	// A text of 0 to 3 characters, the same as an owned string, and a fixed
	// one of 3.
	std::array<char, 8> text{};
	std::string owned{};
	std::array<char, 8> fixed{};

	static mixed_record_t of(uint32 i)
	{
		const uint32 v = i * 2654435761u;
		mixed_record_t r{ (uint8)v, (sint16)v, v, (sint8)(v >> 8), -(sint64)v * 3, v / 7.0, (v & 1) != 0 };
		if(i % 4 != 0) {
			snprintf(r.text.data(), r.text.size(), "%u", i % (i % 4 == 1 ? 10 : i % 4 == 2 ? 100 : 1000));
		}
		snprintf(r.fixed.data(), r.fixed.size(), "%03u", i % 1000);
		r.owned = r.text.data();
		return r;
	}
	void rdwr(loadsave_t &f)
	{
		f.rdwr_byte(u8);
		f.rdwr_short(s16);
		f.rdwr_long(u32);
		f.rdwr_str(text.data(), text.size());
		plainstring o = owned.c_str();
		f.rdwr_str(o);
		owned = o.c_str() ? o.c_str() : "";
		f.rdwr_byte(s8);
		f.rdwr_longlong(s64);
		f.rdwr_double(d);
		f.rdwr_bool(b);
		// Raw bytes between the primitives.
		if(f.is_saving()) {
			f.write(fixed.data(), 3);
		}
		else {
			f.read(fixed.data(), 3);
		}
	}
	bool operator==(const mixed_record_t &) const = default;
};

TEST_P(LoadsaveBuffered, PrimitivesAcrossBufferEndsAndAtTheEndOfData)
{
	// Records of 32 to 38 bytes put every width, texts and raw bytes across
	// the ends of the direct read-ahead (16 KiB) and of the buffers
	// (1 MiB); past the last record
	// each primitive of a direct read leaves what a failed read leaves.
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("prim.sve");
	const uint32 count = (uint32)(loadsave_t::BUFFER_SIZE / 25 + 2000);
	// Written directly and through the buffers, with the end test asked
	// in between (it looks at the buffers' positions): the same bytes.
	std::string written[2];
	for(bool buffered : {false, true}) {
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		f.set_buffered(buffered);
		for(uint32 i = 0; i < count; i++) {
			mixed_record_t r = mixed_record_t::of(i);
			r.rdwr(f);
			if(i % 997 == 0) {
				f.is_eof();
			}
		}
		f.set_buffered(false);
		ASSERT_EQ(f.close(), nullptr);
		written[buffered] = content_of(file, mode);
	}
	EXPECT_TRUE(written[0] == written[1]);
	for(bool buffered : {false, true}) {
		SCOPED_TRACE(buffered ? "buffered read" : "direct read");
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		f.set_buffered(buffered);
		for(uint32 i = 0; i < count; i++) {
			mixed_record_t r;
			r.rdwr(f);
			if(!(r == mixed_record_t::of(i))) {
				FAIL() << "record " << i;
			}
			if(i % 997 == 0 && f.is_eof()) {
				FAIL() << "at the end after record " << i;
			}
		}
		EXPECT_FALSE(f.had_short_read());
		if(buffered) {
			// Reading past the end is fatal there (see LoadsaveBufferedDeath).
			f.set_buffered(false);
			continue;
		}
		uint8 u8 = 7;
		sint8 s8 = 7;
		uint32 u32 = 7;
		double d = 7;
		bool b = true;
		f.rdwr_byte(u8);
		f.rdwr_byte(s8);
		f.rdwr_long(u32);
		f.rdwr_double(d);
		f.rdwr_bool(b);
		EXPECT_EQ(u8, 255);
		EXPECT_EQ(s8, -1);
		EXPECT_EQ(u32, 7u);
		EXPECT_EQ(d, 7.0);
		EXPECT_FALSE(b);
		EXPECT_TRUE(f.had_short_read());
		EXPECT_TRUE(f.is_eof());
	}
}

namespace {

void expect_reads_back(const std::string &file, const std::string &data)
{
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(file.c_str()));
	f.set_buffered(true);
	std::string got(data.size(), '\0');
	for(size_t done = 0; done < got.size();) {
		const size_t n = std::min<size_t>(300000, got.size() - done);
		ASSERT_EQ(f.read(got.data() + done, n), n);
		done += n;
	}
	EXPECT_TRUE(got == data);
	f.set_buffered(false);
}

} // namespace

TEST_P(LoadsaveBuffered, StreamsOpenAtOnceHaveBuffersOfTheirOwn)
{
	// A closed stream's buffers are kept for the next one: while a stream
	// holds them they are kept for no other, so a writer and a reader open
	// together never see each other's bytes, and at most one block stays.
	const int mode = GetParam();
	const size_t B = loadsave_t::BUFFER_SIZE;
	const size_t most = loadsave_t::QUEUE_BUFFERS * B;
	temp_dir_t dir;
	const std::string first = dir.path("first.sve");
	const std::string second = dir.path("second.sve");
	// The first file is shorter than what the save before it left in the
	// kept buffers.
	write_buffered(dir.path("long.sve"), mode, pattern((loadsave_t::QUEUE_BUFFERS + 2) * B, 5));
	const std::string a = pattern(3 * B + B / 3, 1);
	write_buffered(first, mode, a);
	ASSERT_GT(loadsave_t::kept_buffers_size(), 0u);
	EXPECT_LE(loadsave_t::kept_buffers_size(), most);
	const std::string b = pattern((loadsave_t::QUEUE_BUFFERS + 2) * B + 17, 2);
	{
		loadsave_t rd;
		ASSERT_TRUE(rd.rd_open(first.c_str()));
		rd.set_buffered(true);
		EXPECT_EQ(loadsave_t::kept_buffers_size(), 0u);
		loadsave_t wr;
		ASSERT_TRUE(wr.wr_open(second.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		wr.set_buffered(true);
		EXPECT_EQ(loadsave_t::kept_buffers_size(), 0u);
		// In turn, so each side's thread fills or writes its buffers while
		// the other works in its own.
		std::string got(a.size(), '\0');
		const size_t step = 65536 + 3;
		for(size_t r = 0, w = 0; r < a.size() || w < b.size();) {
			const size_t nw = std::min(2 * step, b.size() - w);
			ASSERT_EQ(wr.write(b.data() + w, nw), nw);
			w += nw;
			const size_t nr = std::min(step, a.size() - r);
			ASSERT_EQ(rd.read(got.data() + r, nr), nr);
			r += nr;
		}
		EXPECT_TRUE(got == a);
		rd.set_buffered(false);
		EXPECT_GT(loadsave_t::kept_buffers_size(), 0u);
		wr.set_buffered(false);
		ASSERT_EQ(wr.close(), nullptr);
		EXPECT_LE(loadsave_t::kept_buffers_size(), most);
	}
	expect_reads_back(second, b);
	expect_reads_back(first, a);
}

TEST_P(LoadsaveBuffered, AStreamClosedEarlyLeavesItsBuffersToTheNextOneOnlyOnceItsThreadIsDone)
{
	// A reader that stops early leaves its thread filling buffers; the next
	// stream writes into the same block at once, so the block must not be
	// handed on before that thread has ended.
	const int mode = GetParam();
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string big = dir.path("big.sve");
	const std::string small = dir.path("small.sve");
	write_buffered(big, mode, pattern((loadsave_t::QUEUE_BUFFERS + 2) * B, 3));
	for(uint32 round = 0; round < 4; round++) {
		SCOPED_TRACE(round);
		{
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(big.c_str()));
			f.set_buffered(true);
			char head[1000];
			ASSERT_EQ(f.read(head, sizeof(head)), sizeof(head));
		}
		const std::string data = pattern(2 * B + 11, 40 + round);
		write_buffered(small, mode, data);
		expect_reads_back(small, data);
	}
}

TEST(LoadsaveKeptBuffers, AKeptBlockServesOnlyStreamsItHoldsAllBuffersFor)
{
	// A compressed stream runs QUEUE_BUFFERS buffers, an uncompressed one
	// two: the block an uncompressed stream left must not be handed to a
	// compressed one, and a large block lent to an uncompressed stream comes
	// back whole.
	const size_t B = loadsave_t::BUFFER_SIZE;
	const size_t Q = loadsave_t::QUEUE_BUFFERS;
	struct step_t { int first, then; size_t kept_after_first, kept_after_then; };
	const step_t steps[] = {
		{ loadsave_t::binary, loadsave_t::zipped, 2 * B, Q * B },
		{ loadsave_t::binary, loadsave_t::bzip2, 2 * B, Q * B },
		{ loadsave_t::zipped, loadsave_t::binary, Q * B, Q * B },
	};
	temp_dir_t dir;
	for(const step_t &step : steps) {
		SCOPED_TRACE(std::string(mode_name(step.first)) + " then " + mode_name(step.then));
		// A stream held open meanwhile keeps whatever block an earlier one
		// left out of the way, so the first stream's block is the one kept.
		loadsave_t holder;
		ASSERT_TRUE(holder.wr_open(dir.path("holder.sve").c_str(), loadsave_t::zipped, "pak/", KEL_SAVEGAME_VER_STR));
		holder.set_buffered(true);
		write_buffered(dir.path("first.sve"), step.first, pattern((Q + 2) * B, 7));
		EXPECT_EQ(loadsave_t::kept_buffers_size(), step.kept_after_first);
		const std::string data = pattern((Q + 2) * B + 5, 8);
		write_buffered(dir.path("then.sve"), step.then, data);
		expect_reads_back(dir.path("then.sve"), data);
		EXPECT_EQ(loadsave_t::kept_buffers_size(), step.kept_after_then);
		holder.set_buffered(false);
		ASSERT_EQ(holder.close(), nullptr);
	}
}

INSTANTIATE_TEST_SUITE_P(Compressions, LoadsaveBuffered,
	testing::Values(loadsave_t::binary, loadsave_t::zipped, loadsave_t::bzip2),
	[](const testing::TestParamInfo<int> &info) { return std::string(mode_name(info.param)); });


class LoadsaveBufferedDeath : public testing::TestWithParam<int> {};

TEST_P(LoadsaveBufferedDeath, TruncatedInputEndsWithNotEnoughData)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("cut.sve");
	const std::string data = pattern(3 * loadsave_t::BUFFER_SIZE, 5);
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		f.set_buffered(true);
		f.write(data.data(), loadsave_t::BUFFER_SIZE);
		f.write(data.data() + loadsave_t::BUFFER_SIZE, 2 * loadsave_t::BUFFER_SIZE);
		f.set_buffered(false);
		ASSERT_EQ(f.close(), nullptr);
	}
	const std::string whole = read_file(file);
	write_file(file, whole.substr(0, whole.size() / 2));

	auto read_all = [&] {
		loadsave_t f;
		if(!f.rd_open(file.c_str())) {
			return;
		}
		f.set_buffered(true);
		std::string got(4096, '\0');
		for(size_t done = 0; done < data.size(); done += got.size()) {
			f.read(got.data(), got.size());
		}
	};
	EXPECT_DEATH(read_all(), "loadsave_t::read - savegame corrupt, not enough data");

	// A test that intercepts the fatal error can still switch off and close.
	const std::string text = fatal_text([&] {
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		f.set_buffered(true);
		std::string got(4096, '\0');
		for(size_t done = 0; done < data.size(); done += got.size()) {
			f.read(got.data(), got.size());
		}
	});
	EXPECT_NE(text.find("savegame corrupt, not enough data"), std::string::npos) << text;
}

TEST_P(LoadsaveBufferedDeath, OversizedRequestIsFatal)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("small.sve");
	write_values(file, mode, 64);
	auto big_read = [&] {
		loadsave_t f;
		if(f.rd_open(file.c_str())) {
			f.set_buffered(true);
			std::vector<char> buf(2 * loadsave_t::BUFFER_SIZE);
			f.read(buf.data(), buf.size());
		}
	};
	EXPECT_DEATH(big_read(), "loadsave_t::read\\(\\) - Request for 2097152 too long");
}

INSTANTIATE_TEST_SUITE_P(Compressions, LoadsaveBufferedDeath,
	testing::Values(loadsave_t::binary, loadsave_t::zipped, loadsave_t::bzip2),
	[](const testing::TestParamInfo<int> &info) { return std::string(mode_name(info.param)); });


TEST(LoadsaveDamaged, TheBackgroundThreadsErrorReachesTheReaderAfterTheGoodData)
{
	// A damaged compressed file: the decompressor's error on the background
	// thread comes long before the reader gets there (the thread runs
	// ahead); the reader still gets every byte decompressed before it and
	// then the fatal error of missing data, and a direct read reports the
	// short read at closing.
	const size_t B = loadsave_t::BUFFER_SIZE;
	const std::string data = pattern(4 * B + 77, 3);
	struct case_t
	{
		int mode;
		const char *damage;
		// Where four bytes of the file are inverted, from its end.
		size_t from_end_per_mille;
		// Bytes at least delivered before the error, and whether all that
		// is delivered must be right (a bzip2 block shows its damage only
		// when its check fails at its end).
		size_t good;
		bool all_right;
	};
	const case_t cases[] = {
		// The CRC-32 of the gzip trailer: every block inflates, the last
		// piece is refused.
		{ loadsave_t::zipped, "check", 0, 3 * B, true },
		// Bytes inside the deflate stream: inflating fails part way through
		// a buffer, after some of it was handed over already.
		{ loadsave_t::zipped, "deflate", 250, B, false },
		// Bytes in a later bzip2 block: the block fails.
		{ loadsave_t::bzip2, "block", 250, B, false },
	};
	temp_dir_t dir;
	const std::string file = dir.path("damaged.sve");
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.damage);
		write_buffered(file, c.mode, data);
		std::string bytes = read_file(file);
		const size_t at = c.from_end_per_mille == 0 ? bytes.size() - 8 : bytes.size() - bytes.size() * c.from_end_per_mille / 1000;
		for(size_t i = at; i < at + 4; i++) {
			bytes[i] = (char)~bytes[i];
		}
		write_file(file, bytes);

		for(bool buffered : {true, false}) {
			SCOPED_TRACE(buffered ? "buffered read" : "direct read");
			std::string got(data.size(), '\0');
			size_t done = 0;
			bool short_read = false;
			const char *closed = nullptr;
			const std::string text = fatal_text([&] {
				loadsave_t f;
				ASSERT_TRUE(f.rd_open(file.c_str()));
				f.set_buffered(buffered);
				if(buffered) {
					// Let the thread reach the damage first.
					std::this_thread::sleep_for(std::chrono::milliseconds(200));
				}
				while(done < data.size()) {
					const size_t n = std::min<size_t>(4096, data.size() - done);
					const size_t r = f.read(got.data() + done, n);
					done += r;
					if(r < n) {
						break;
					}
				}
				f.set_buffered(false);
				short_read = f.had_short_read();
				log_of([&] { closed = f.close(); });
			});
			EXPECT_GE(done, c.good);
			EXPECT_LT(done, data.size());
			const size_t right = c.all_right ? done : c.good;
			EXPECT_TRUE(got.compare(0, right, data, 0, right) == 0);
			if(buffered) {
				EXPECT_NE(text.find("savegame corrupt, not enough data"), std::string::npos) << text;
			}
			else {
				EXPECT_EQ(text, "(no fatal error)");
				EXPECT_TRUE(short_read);
				EXPECT_NE(closed, nullptr);
			}
		}
	}
}


namespace {

// Values of every fixed-size kind, 31 bytes in a binary file, read and
// written either one by one or as one record of a declared size.
struct fixed_values_t
{
	uint8 u8 = 0;
	sint16 s16 = 0;
	uint32 u32 = 0;
	sint8 s8 = 0;
	sint64 s64 = 0;
	double d = 0;
	bool b = false;
	uint16 u16 = 0;
	sint32 s32 = 0;

	static fixed_values_t of(uint32 i)
	{
		const uint32 v = i * 2654435761u;
		return { (uint8)v, (sint16)(v >> 3), v, (sint8)(v >> 8), -(sint64)v * 5, v / 3.0, (v & 4) != 0, (uint16)(v >> 16), -(sint32)(v >> 1) };
	}
	void rdwr(loadsave_t &f)
	{
		f.rdwr_byte(u8);
		f.rdwr_short(s16);
		f.rdwr_long(u32);
		f.rdwr_byte(s8);
		f.rdwr_longlong(s64);
		f.rdwr_double(d);
		f.rdwr_bool(b);
		f.rdwr_short(u16);
		f.rdwr_long(s32);
	}
	void rdwr_record(loadsave_t &f, size_t size)
	{
		loadsave_t::record_t r(f, size);
		r.rdwr_byte(u8);
		r.rdwr_short(s16);
		r.rdwr_long(u32);
		r.rdwr_byte(s8);
		r.rdwr_longlong(s64);
		r.rdwr_double(d);
		r.rdwr_bool(b);
		r.rdwr_short(u16);
		r.rdwr_long(s32);
	}
	bool operator==(const fixed_values_t &) const = default;
};
const size_t FIXED_VALUES_BYTES = 31;

} // namespace

class LoadsaveRecord : public testing::TestWithParam<int> {};

TEST_P(LoadsaveRecord, SameBytesAndValuesAsThePrimitivesWhateverTheDeclaredSize)
{
	// Records cross the ends of the buffers and of the direct read-ahead;
	// a declared size shorter than the values sends the rest through the
	// primitives, a longer one advances by the values only. Between the
	// records a text and a raw byte go through the stream itself.
	const int mode = GetParam();
	temp_dir_t dir;
	const std::string file = dir.path("rec.sve");
	const uint32 count = (uint32)(loadsave_t::BUFFER_SIZE / (FIXED_VALUES_BYTES + 4) + 1500);
	const size_t sizes[] = { FIXED_VALUES_BYTES, 0, 1, 14, 30, 32, 4096 };
	auto write = [&](bool buffered, int how) {
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		f.set_buffered(buffered);
		for(uint32 i = 0; i < count; i++) {
			fixed_values_t v = fixed_values_t::of(i);
			if(how < 0) {
				v.rdwr(f);
			}
			else {
				v.rdwr_record(f, sizes[(i + (uint32)how) % std::size(sizes)]);
			}
			char text[] = "ab";
			f.rdwr_str(text, sizeof(text));
			if(!(mode & loadsave_t::xml)) {
				f.write("x", 1);
			}
		}
		f.set_buffered(false);
		ASSERT_EQ(f.close(), nullptr);
	};
	write(true, -1);
	const std::string plain = content_of(file, mode);
	// What the primitives read back (XML keeps a double to 1/1000).
	std::vector<fixed_values_t> expected(count);
	{
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		for(uint32 i = 0; i < count; i++) {
			expected[i].rdwr(f);
			char text[3] = {};
			f.rdwr_str(text, sizeof(text));
			char x = 'x';
			if(!(mode & loadsave_t::xml)) {
				f.read(&x, 1);
			}
			fixed_values_t v = fixed_values_t::of(i);
			if(!(mode & loadsave_t::xml)) {
				ASSERT_TRUE(expected[i] == v) << "record " << i;
			}
			ASSERT_EQ(expected[i].u32, v.u32) << "record " << i;
		}
	}
	for(bool buffered : {true, false}) {
		SCOPED_TRACE(buffered ? "buffered" : "direct");
		write(buffered, 0);
		EXPECT_TRUE(content_of(file, mode) == plain);
		for(bool read_buffered : {true, false}) {
			SCOPED_TRACE(read_buffered ? "buffered read" : "direct read");
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str()));
			f.set_buffered(read_buffered);
			for(uint32 i = 0; i < count; i++) {
				fixed_values_t v;
				v.rdwr_record(f, sizes[(i + 3) % std::size(sizes)]);
				if(!(v == expected[i])) {
					FAIL() << "record " << i;
				}
				char text[3] = {};
				f.rdwr_str(text, sizeof(text));
				char x = 'x';
				if(!(mode & loadsave_t::xml)) {
					f.read(&x, 1);
				}
				if(strcmp(text, "ab") != 0 || x != 'x') {
					FAIL() << "after record " << i;
				}
			}
			EXPECT_FALSE(f.had_short_read());
			f.set_buffered(false);
		}
	}
}

TEST_P(LoadsaveRecord, AFileEndingInsideARecordLeavesWhatThePrimitivesLeave)
{
	// Direct reads: the values past the end keep what a failed primitive
	// leaves; buffered reads: missing data is fatal, as for the primitives.
	const int mode = GetParam();
	if(mode & loadsave_t::xml) {
		GTEST_SKIP() << "an XML file ending inside an element is fatal (LoadsaveXmlErrors)";
	}
	temp_dir_t dir;
	const std::string file = dir.path("end.sve");
	const fixed_values_t first = fixed_values_t::of(1);
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR));
		fixed_values_t v = first;
		v.rdwr(f);
		// The second record ends after its third value (7 bytes).
		fixed_values_t w = fixed_values_t::of(2);
		f.rdwr_byte(w.u8);
		f.rdwr_short(w.s16);
		f.rdwr_long(w.u32);
		ASSERT_EQ(f.close(), nullptr);
	}
	const fixed_values_t second = fixed_values_t::of(2);
	for(bool as_record : {false, true}) {
		SCOPED_TRACE(as_record ? "record" : "primitives");
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		fixed_values_t v;
		as_record ? v.rdwr_record(f, FIXED_VALUES_BYTES) : v.rdwr(f);
		EXPECT_TRUE(v == first);
		fixed_values_t w = fixed_values_t::of(9);
		as_record ? w.rdwr_record(f, FIXED_VALUES_BYTES) : w.rdwr(f);
		EXPECT_EQ(w.u8, second.u8);
		EXPECT_EQ(w.s16, second.s16);
		EXPECT_EQ(w.u32, second.u32);
		// (bzip2's trailing zero byte is never delivered.)
		EXPECT_EQ(w.s8, -1);
		EXPECT_EQ(w.s64, fixed_values_t::of(9).s64);
		EXPECT_EQ(w.d, fixed_values_t::of(9).d);
		EXPECT_FALSE(w.b);
		EXPECT_EQ(w.u16, fixed_values_t::of(9).u16);
		EXPECT_TRUE(f.had_short_read());
		log_of([&] { EXPECT_NE(f.close(), nullptr); });
	}
	for(bool as_record : {false, true}) {
		SCOPED_TRACE(as_record ? "buffered record" : "buffered primitives");
		const std::string text = fatal_text([&] {
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(file.c_str()));
			f.set_buffered(true);
			fixed_values_t v;
			for(int i = 0; i < 2; i++) {
				as_record ? v.rdwr_record(f, FIXED_VALUES_BYTES) : v.rdwr(f);
			}
		});
		EXPECT_NE(text.find("savegame corrupt, not enough data"), std::string::npos) << text;
	}
}

INSTANTIATE_TEST_SUITE_P(AllModes, LoadsaveRecord, testing::ValuesIn(ALL_MODES),
	[](const testing::TestParamInfo<int> &info) { return std::string(mode_name(info.param)); });


// ---------------------------------------------------------------------------
// bzip2 files read block by block on several threads

namespace {

// Sets the game's thread count for a scope.
struct threads_t
{
	uint8 old = env_t::num_threads;
	explicit threads_t(uint8 n) { env_t::num_threads = n; }
	~threads_t() { env_t::num_threads = old; }
};

// Writes `data` as the content of a savegame in `mode` and returns the file.
std::string savegame_in_mode(const std::string &path, const std::string &data, loadsave_t::mode_t mode)
{
	write_buffered(path, mode, data);
	return read_file(path);
}

std::string bzip2_savegame(const std::string &path, const std::string &data)
{
	return savegame_in_mode(path, data, loadsave_t::bzip2);
}

// The bit offsets of every block mark and of the end mark in a bzip2 file,
// the end last.
std::vector<uint64> bzip2_marks(const std::string &bytes)
{
	std::vector<uint64> at;
	uint64 w = 0;
	for(uint64 bit = 0; bit < (uint64)bytes.size() * 8; bit++) {
		w = ((w << 1) | (((uint8)bytes[bit >> 3] >> (7 - (bit & 7))) & 1)) & ((1ull << 48) - 1);
		if(bit >= 47 && (w == 0x314159265359ull || w == 0x177245385090ull)) {
			at.push_back(bit - 47);
			if(w == 0x177245385090ull) {
				break;
			}
		}
	}
	return at;
}

void flip_bits(std::string &bytes, uint64 bit, unsigned n)
{
	for(uint64 b = bit; b < bit + n; b++) {
		bytes[b >> 3] = (char)(bytes[b >> 3] ^ (0x80 >> (b & 7)));
	}
}

void put_bits(std::string &bytes, uint64 bit, uint64 value, unsigned n)
{
	for(unsigned i = 0; i < n; i++) {
		const uint64 b = bit + i;
		const uint8 mask = (uint8)(0x80 >> (b & 7));
		const bool on = (value >> (n - 1 - i)) & 1;
		bytes[b >> 3] = (char)(on ? (uint8)bytes[b >> 3] | mask : (uint8)bytes[b >> 3] & ~mask);
	}
}

// The content length of each block of a bzip2 file: each wrapped as a
// stream of its own (its check doubling as the stream's) and decompressed.
std::vector<size_t> bzip2_block_sizes(const std::string &bytes, const std::vector<uint64> &marks)
{
	std::vector<size_t> sizes;
	for(size_t k = 0; k + 1 < marks.size(); k++) {
		const uint64 bits = marks[k + 1] - marks[k];
		std::string one((size_t)((32 + bits + 80 + 7) / 8), '\0');
		memcpy(one.data(), bytes.data(), 4);
		uint64 at = 32;
		for(uint64 b = marks[k]; b < marks[k + 1]; b++, at++) {
			put_bits(one, at, ((uint8)bytes[b >> 3] >> (7 - (b & 7))) & 1, 1);
		}
		uint64 crc = 0;
		for(uint64 b = marks[k] + 48; b < marks[k] + 80; b++) {
			crc = (crc << 1) | (((uint8)bytes[b >> 3] >> (7 - (b & 7))) & 1);
		}
		put_bits(one, at, 0x177245385090ull, 48);
		put_bits(one, at + 48, crc, 32);
		sizes.push_back(bunzip2(one).size());
	}
	return sizes;
}

// What a buffered reader of a file gets: it reads `direct` bytes before
// switching buffering on, then 4096 at a time up to `want`.
struct outcome_t
{
	bool opened = false;
	std::string got;
	std::string fatal;
	bool short_read = false;
	std::string closed;
	bool operator==(const outcome_t &) const = default;
};

outcome_t read_outcome(const std::string &path, size_t want, uint8 threads, size_t direct = 0)
{
	threads_t t(threads);
	outcome_t o;
	o.got.reserve(want);
	o.fatal = fatal_text([&] {
		loadsave_t f;
		if(!f.rd_open(path.c_str())) {
			return;
		}
		o.opened = true;
		std::string buf(4096, '\0');
		const size_t first = std::min(direct, want);
		buf.resize(first);
		o.got.append(buf, 0, f.read(buf.data(), first));
		f.set_buffered(true);
		buf.resize(4096);
		while(o.got.size() < want) {
			const size_t n = std::min<size_t>(buf.size(), want - o.got.size());
			const size_t r = f.read(buf.data(), n);
			o.got.append(buf, 0, r);
			if(r < n) {
				break;
			}
		}
		f.set_buffered(false);
		o.short_read = f.had_short_read();
		const char *err = nullptr;
		log_of([&] { err = f.close(); });
		o.closed = err ? err : "";
	});
	return o;
}

} // namespace

TEST(LoadsaveBzip2Blocks, SplitBlocksGiveTheWholeContentInOrder)
{
	// Contents of many blocks: letters (a block each 900 000 bytes), runs
	// that make a block's content several times its size, and a size that
	// ends right at a buffer's end; each read with bytes taken directly
	// before the buffering, straight through the split blocks.
	const size_t B = loadsave_t::BUFFER_SIZE;
	std::string runs;
	for(uint32 i = 0; runs.size() < 6 * B; i++) {
		runs.append(20 + i % 200, (char)('a' + i % 26));
		runs += pattern(1 + i % 5, i);
	}
	struct case_t
	{
		const char *what;
		std::string data;
		size_t direct;
	} cases[] = {
		{ "letters", pattern(5 * B + 12345, 21), 0 },
		{ "letters after direct reads", pattern(5 * B + 12345, 22), 70001 },
		{ "runs", runs, 3 },
		{ "one buffer short of a block", pattern(B - 200, 23), 0 },
	};
	temp_dir_t dir;
	const std::string file = dir.path("blocks.sve");
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string bytes = bzip2_savegame(file, c.data);
		const std::vector<uint64> marks = bzip2_marks(bytes);
		const std::string content = content_of(file, loadsave_t::bzip2);
		const size_t header = content.size() - c.data.size() - 1;

		// The blocks alone, from the content after the header and the
		// direct reads: never anything they cannot vouch for.
		const int fdn = open(file.c_str(), O_RDONLY);
		ASSERT_GE(fdn, 0);
		{
			loadsave_detail::bz_blocks_t blocks(fdn, header + c.direct, 4);
			ASSERT_TRUE(blocks.is_usable());
			std::string got;
			std::vector<uint8> buf(B);
			bool end = false;
			while(!end) {
				const int r = blocks.read(buf.data(), (uint32)B, end);
				ASSERT_GE(r, 0) << "at " << got.size() << " of " << marks.size() - 1 << " blocks";
				ASSERT_TRUE(r == (int)B || end);
				got.append((const char *)buf.data(), (size_t)r);
			}
			EXPECT_TRUE(got == content.substr(header + c.direct));
		}
		close(fdn);

		// Through the stream, on several threads and on one: the same.
		const outcome_t several = read_outcome(file, c.data.size(), 4, c.direct);
		EXPECT_TRUE(several.got == c.data);
		EXPECT_EQ(several.fatal, "(no fatal error)");
		EXPECT_EQ(several.closed, "");
		EXPECT_TRUE(several == read_outcome(file, c.data.size(), 1, c.direct));
	}
}

TEST(LoadsaveBzip2Blocks, OnlyTheFirstStreamIsRead)
{
	// A second stream after the first (a file written by another tool, or
	// stray bytes): the reader ends with the first, and the bytes after it
	// cannot hide a block among the first's.
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("two.sve");
	const std::string data = pattern(3 * B, 31);
	const std::string second = bzip2_savegame(dir.path("second.sve"), pattern(2 * B, 32));
	const std::string bytes = bzip2_savegame(file, data);
	for(const std::string &tail : { second, std::string("BZh91AY&SY") + second.substr(10), std::string(100, '\0') }) {
		write_file(file, bytes + tail);
		// One more than the content asks for the byte that follows it.
		const outcome_t several = read_outcome(file, data.size() + 1, 4);
		EXPECT_EQ(several.got.size(), data.size() + 1);
		EXPECT_TRUE(several.got.compare(0, data.size(), data) == 0);
		EXPECT_TRUE(several == read_outcome(file, data.size() + 1, 1));
	}
}

TEST(LoadsaveDamaged, ABzip2FileIsRefusedAlikeOnOneThreadAndOnSeveral)
{
	// Damage anywhere in a file of seven blocks: the reader on several
	// threads gets the very bytes, the same fatal error and the same close
	// as libbz2 alone, wherever the damage lies relative to the blocks and
	// buffers.
	const size_t B = loadsave_t::BUFFER_SIZE;
	const std::string data = pattern(6 * B + 999, 41);
	temp_dir_t dir;
	const std::string file = dir.path("damaged.sve");
	const std::string intact = bzip2_savegame(file, data);
	const std::vector<uint64> marks = bzip2_marks(intact);
	ASSERT_GE(marks.size(), 7u);
	const uint64 end_mark = marks.back();
	const uint64 mid = marks[marks.size() / 2];
	const uint64 bits = (uint64)intact.size() * 8;
	struct case_t
	{
		const char *what;
		std::function<void(std::string &)> damage;
	};
	const case_t cases[] = {
		{ "bytes inside a middle block", [&](std::string &b) { flip_bits(b, mid + 50000 * 8, 32); } },
		{ "bytes inside the first block", [&](std::string &b) { flip_bits(b, marks[0] + 300 * 8, 8); } },
		{ "bytes inside the last block", [&](std::string &b) { flip_bits(b, end_mark - 4000 * 8, 8); } },
		{ "a middle block's check", [&](std::string &b) { flip_bits(b, mid + 48 + 5, 1); } },
		{ "a middle block's start (origin pointer)", [&](std::string &b) { flip_bits(b, mid + 48 + 32 + 2, 1); } },
		{ "a middle block's mark", [&](std::string &b) { flip_bits(b, mid + 20, 1); } },
		{ "the stream's check", [&](std::string &b) { flip_bits(b, end_mark + 48 + 7, 1); } },
		{ "the end mark", [&](std::string &b) { flip_bits(b, end_mark + 3, 1); } },
		// A block mark written into a block's data at an odd bit: the block
		// is damaged, and the split finds a block that is none.
		{ "a false block mark in a block", [&](std::string &b) { put_bits(b, mid + 77777, 0x314159265359ull, 48); } },
		{ "a false end mark in a block", [&](std::string &b) { put_bits(b, mid + 99999, 0x177245385090ull, 48); } },
		{ "cut in a middle block", [&](std::string &b) { b.resize((size_t)(mid / 8) + 40000); } },
		{ "cut right after a block mark", [&](std::string &b) { b.resize((size_t)((mid + 48 + 7) / 8)); } },
		{ "cut in the stream's check", [&](std::string &b) { b.resize((size_t)((end_mark + 48 + 16) / 8)); } },
		{ "cut off the last byte", [&](std::string &b) { b.resize(b.size() - 1); } },
		{ "the last bits", [&](std::string &b) { flip_bits(b, bits - 3, 3); } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bytes = intact;
		c.damage(bytes);
		write_file(file, bytes);
		const outcome_t one = read_outcome(file, data.size(), 1);
		const outcome_t several = read_outcome(file, data.size(), 4);
		EXPECT_TRUE(one == several) << "one thread: " << one.got.size() << " bytes, " << one.fatal << " / " << one.closed
			<< "; several: " << several.got.size() << " bytes, " << several.fatal << " / " << several.closed;
	}
	// A block that starts right where a buffer ends: libbz2 alone may meet
	// its damage in the call that fills the buffer before it, so the blocks
	// must not fill that buffer unless the block is good.
	{
		const std::vector<size_t> sizes = bzip2_block_sizes(intact, marks);
		write_file(file, intact);
		const size_t header = content_of(file, loadsave_t::bzip2).find('\n') + 1;
		const size_t block2 = sizes[0] + sizes[1];
		ASSERT_GT(block2, header + B);
		const size_t direct = block2 - B - header;
		const case_t at_buffer_end[] = {
			{ "the next block's mark", [&](std::string &b) { flip_bits(b, marks[2] + 9, 1); } },
			{ "the next block's start (origin pointer)", [&](std::string &b) { flip_bits(b, marks[2] + 48 + 32 + 1, 1); } },
			{ "the next block's data", [&](std::string &b) { flip_bits(b, marks[2] + 4000, 16); } },
			{ "nothing", [&](std::string &) {} },
		};
		for(const case_t &c : at_buffer_end) {
			SCOPED_TRACE(std::string("at a buffer's end: ") + c.what);
			std::string bytes = intact;
			c.damage(bytes);
			write_file(file, bytes);
			const outcome_t one = read_outcome(file, data.size(), 1, direct);
			const outcome_t several = read_outcome(file, data.size(), 4, direct);
			EXPECT_TRUE(one == several) << "one thread: " << one.got.size() << " bytes, " << one.fatal
				<< "; several: " << several.got.size() << " bytes, " << several.fatal;
		}
	}

	// The reader gets the bytes before a damaged middle block and then the
	// fatal error, as in the test above.
	std::string bytes = intact;
	flip_bits(bytes, mid + 50000 * 8, 32);
	write_file(file, bytes);
	const outcome_t several = read_outcome(file, data.size(), 4);
	EXPECT_NE(several.fatal.find("savegame corrupt, not enough data"), std::string::npos) << several.fatal;
	EXPECT_GE(several.got.size(), B);
	EXPECT_LT(several.got.size(), data.size());
}

TEST(LoadsaveBzip2Blocks, DirectReadsAfterSwitchingOffGoOnWhereTheThreadStopped)
{
	// Switching buffering off drops what the background thread had filled
	// ahead; direct reads then go on after the last buffer it filled, on one
	// thread as on several (where libbz2 first catches up with the blocks).
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("switch.sve");
	const std::string data = pattern((loadsave_t::QUEUE_BUFFERS + 4) * B, 51);
	bzip2_savegame(file, data);
	for(uint8 threads : {1, 4}) {
		SCOPED_TRACE((int)threads);
		threads_t t(threads);
		const size_t direct = 1000;
		const size_t buffered = B + 5;
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		std::string got(direct + buffered, '\0');
		ASSERT_EQ(f.read(got.data(), direct), direct);
		f.set_buffered(true);
		for(size_t done = direct; done < got.size(); done += 4096) {
			const size_t n = std::min<size_t>(4096, got.size() - done);
			ASSERT_EQ(f.read(got.data() + done, n), n);
		}
		EXPECT_TRUE(got == data.substr(0, direct + buffered));
		f.set_buffered(false);
		std::string after(4096, '\0');
		ASSERT_EQ(f.read(after.data(), after.size()), after.size());
		bool found = false;
		for(size_t k = 2; k <= loadsave_t::QUEUE_BUFFERS + 1 && !found; k++) {
			found = after == data.substr(direct + k * B, after.size());
		}
		EXPECT_TRUE(found);
		EXPECT_FALSE(f.had_short_read());
		EXPECT_EQ(f.close(), nullptr);
	}
}


// ---------------------------------------------------------------------------
// gzip files inflated by the stream itself

namespace {

// Reads gzip files with or without the stream's own inflate for a scope.
struct own_inflate_t
{
	bool old = loadsave_t::gzip_own_inflate;
	explicit own_inflate_t(bool on) { loadsave_t::gzip_own_inflate = on; }
	~own_inflate_t() { loadsave_t::gzip_own_inflate = old; }
};

std::string gzip_savegame(const std::string &path, const std::string &data)
{
	return savegame_in_mode(path, data, loadsave_t::zipped);
}

// The file offset of the first byte of the deflate data that inflating
// needs to give `content` bytes.
size_t gzip_offset_of(const std::string &bytes, size_t content)
{
	z_stream z{};
	inflateInit2(&z, 15 + 16);
	std::string out(content + 1, '\0');
	z.next_in = (Bytef *)bytes.data();
	z.avail_in = (uInt)bytes.size();
	z.next_out = (Bytef *)out.data();
	z.avail_out = (uInt)content;
	inflate(&z, Z_SYNC_FLUSH);
	const size_t at = bytes.size() - z.avail_in;
	inflateEnd(&z);
	return at;
}

outcome_t gzip_outcome(const std::string &path, size_t want, bool own, size_t direct = 0)
{
	own_inflate_t o(own);
	return read_outcome(path, want, env_t::num_threads, direct);
}

} // namespace

TEST(LoadsaveGzipOwnInflate, TheCheckSumIsZlibsAtEveryLengthAndAlignment)
{
	// The folded sum takes 64 bytes and more in steps of 16 and leaves the
	// rest to the table code: every length around those steps, at every
	// alignment, from a fresh sum and going on from one; and a large buffer
	// taken in uneven parts.
	std::string bytes = pattern(1 << 20, 77);
	for(size_t i = 0; i < bytes.size(); i += 13) {
		bytes[i] = (char)(i * 31);
	}
	const uint8 *p = (const uint8 *)bytes.data();
	for(uint32 start : { 0u, 0x12345678u }) {
		for(size_t offset = 0; offset < 16; offset++) {
			// The wide fold from 256 bytes on, 128 at a time.
			for(size_t len = 0; len <= 700; len++) {
				ASSERT_EQ(loadsave_detail::gzip_crc(start, p + offset, len), (uint32)crc32_z(start, p + offset, len))
					<< "start " << start << ", offset " << offset << ", length " << len;
			}
		}
	}
	uint32 whole = 0;
	for(size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 7) {
		const size_t n = std::min(step, bytes.size() - at);
		whole = loadsave_detail::gzip_crc(whole, p + at, n);
	}
	EXPECT_EQ(whole, (uint32)crc32_z(0, p, bytes.size()));
}

// A damage done to a gzip file, and whether the file stays readable after it.
struct gzip_damage_t
{
	const char *what;
	std::function<void(std::string &)> damage;
	bool intact;
};

// The own inflate beside gzread on one file, both after the header line, as
// the stream reads it, call for call: each answer must be gzread's own. The
// content given while every call was answered, or the calls answered.
// A file cut short or damaged early may leave the own inflate unusable from
// the start, which hands all of it to gzread; `may_decline` allows that.
// Without `header_line` both start at the content's start.
std::string own_beside_gzread(const std::string &file, bool &answered_all, bool may_decline = false, bool header_line = true)
{
	const uint32 P = loadsave_detail::FILL_PIECE;
	const size_t C = loadsave_detail::GZ_READ_BUFFER_SIZE;
	gzFile gz = gzopen(file.c_str(), "rb");
	EXPECT_NE(gz, nullptr);
	gzbuffer(gz, (unsigned)C);
	char line[80];
	if(header_line) {
		EXPECT_NE(gzgets(gz, line, sizeof(line)), nullptr);
	}
	const int fdn = open(file.c_str(), O_RDONLY);
	EXPECT_GE(fdn, 0);
	loadsave_detail::gz_inflate_t own(fdn, (uint64)gztell(gz), gz->have, P);
	if(!may_decline) {
		EXPECT_TRUE(own.is_usable());
	}
	std::string a(P, '\0'), b(P, '\0');
	std::string total;
	answered_all = own.is_usable();
	for(int call = 0; call < 400 && answered_all; call++) {
		const int mine = own.read((uint8 *)a.data(), P);
		const int theirs = gzread(gz, b.data(), P);
		if(mine < 0) {
			answered_all = false;
			break;
		}
		EXPECT_EQ(mine, theirs) << "call " << call << ": " << gzerror(gz, nullptr);
		EXPECT_TRUE(a.compare(0, (size_t)mine, b, 0, (size_t)mine) == 0) << "call " << call;
		EXPECT_EQ(own.past_end(), gzeof(gz) != 0) << "call " << call;
		total.append(a, 0, (size_t)mine);
		if(mine == 0) {
			break;
		}
	}
	close(fdn);
	gzclose(gz);
	return total;
}

TEST(LoadsaveGzipOwnInflate, EachPieceIsGzipsOwnOrLeftToIt)
{
	// The own inflate beside gzread on the same file, call for call after the
	// header line: where it answers, it answers as gzread does; a piece that
	// gzread refuses it never answers; an intact file it reads to its end.
	const size_t B = loadsave_t::BUFFER_SIZE;
	const uint32 P = loadsave_detail::FILL_PIECE;
	const size_t C = loadsave_detail::GZ_READ_BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("pieces.sve");
	const std::string data = pattern(3 * B + 4321, 61);
	const std::string intact = gzip_savegame(file, data);
	const size_t mid = gzip_offset_of(intact, 3 * B / 2);
	const gzip_damage_t cases[] = {
		{ "nothing", [](std::string &) {}, true },
		{ "bytes in the middle", [&](std::string &b) { flip_bits(b, mid * 8, 16); }, false },
		// zlib's reader takes the file in chunks: damage just before and
		// after a chunk's end shows in different calls.
		{ "the last byte of a chunk", [&](std::string &b) { flip_bits(b, (8 * C - 1) * 8, 8); }, false },
		{ "the first byte of a chunk", [&](std::string &b) { flip_bits(b, 8 * C * 8, 8); }, false },
		{ "the check", [&](std::string &b) { flip_bits(b, (b.size() - 8) * 8 + 3, 1); }, false },
		{ "the length", [&](std::string &b) { flip_bits(b, (b.size() - 4) * 8 + 1, 1); }, false },
		{ "cut in the middle", [&](std::string &b) { b.resize(mid); }, false },
		{ "cut in the trailer", [&](std::string &b) { b.resize(b.size() - 3); }, false },
		{ "stray bytes after the trailer", [&](std::string &b) { b += "stray"; }, false },
		{ "a second member", [&](std::string &b) { b += b; }, false },
		{ "a file name in the header", [&](std::string &b) { b[3] = 8; b.insert(10, std::string("world.sve") + '\0'); }, true },
	};
	for(const gzip_damage_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bytes = intact;
		c.damage(bytes);
		write_file(file, bytes);
		bool answered_all = false;
		const std::string total = own_beside_gzread(file, answered_all);
		EXPECT_EQ(answered_all, c.intact);
		if(c.intact) {
			EXPECT_TRUE(total == data);
		}
	}
	// A content that ends right at a piece's end: the last piece is full,
	// the next call finds the end.
	{
		SCOPED_TRACE("whole pieces");
		const std::string whole = pattern(3 * P, 62);
		gzip_savegame(file, whole);
		bool answered_all = false;
		EXPECT_TRUE(own_beside_gzread(file, answered_all) == whole);
		EXPECT_TRUE(answered_all);
	}
	// A header with a check of its own, which zlib checks only with the sum,
	// is left to it.
	std::string checked = intact;
	checked[3] = 2;
	checked.insert(10, std::string("\x12\x34", 2));
	write_file(file, checked);
	const int fdn = open(file.c_str(), O_RDONLY);
	ASSERT_GE(fdn, 0);
	EXPECT_FALSE(loadsave_detail::gz_inflate_t(fdn, 0, 0, P).is_usable());
	close(fdn);
}

TEST(LoadsaveGzipOwnInflate, AFaultJustAfterAPieceRefusesThatPiece)
{
	// zlib's inflate with its output full still decodes on to the next
	// symbol that makes output (through the headers before it), so gzread
	// refuses a piece for a fault right after it; the own inflate must not
	// answer that piece. The content before: stored blocks of exactly one
	// piece.
	const uint32 P = loadsave_detail::FILL_PIECE;
	temp_dir_t dir;
	const std::string file = dir.path("after.sve");
	const std::string content = pattern(P, 93);
	// Bits from the lowest, Huffman codes from their top.
	struct bits_t
	{
		std::string bytes;
		unsigned used = 8;
		void put(uint32 v, unsigned n)
		{
			for(unsigned i = 0; i < n; i++) {
				if(used == 8) {
					bytes.push_back(0);
					used = 0;
				}
				bytes.back() = (char)(bytes.back() | ((v >> i) & 1) << used++);
			}
		}
		void code(uint32 c, unsigned n)
		{
			for(unsigned i = n; i-- > 0;) {
				put(c >> i, 1);
			}
		}
	};
	struct after_t
	{
		const char *what;
		std::function<void(bits_t &)> after;
		bool first_piece;   // gzread gives the first piece
	};
	const after_t cases[] = {
		{ "block type 3", [](bits_t &w) { w.put(7, 3); }, false },
		{ "a stored block's length against its complement", [](bits_t &w) {
			w.put(1, 3);
			w.used = 8;
			w.put(5, 16);
			w.put(5, 16);
			w.bytes += "abcde";
		}, false },
		{ "an empty fixed block, then a match with the distance code 30", [](bits_t &w) {
			w.put(2, 3);
			w.code(0, 7);
			w.put(3, 3);
			w.code(1, 7);
			w.code(30, 5);
		}, false },
		{ "a literal, then block type 3", [](bits_t &w) {
			w.put(2, 3);
			w.code(0x30 + 'a', 8);
			w.code(0, 7);
			w.put(7, 3);
		}, true },
	};
	for(const after_t &c : cases) {
		SCOPED_TRACE(c.what);
		bits_t w;
		for(size_t at = 0; at < content.size(); at += 65535) {
			const uint32 n = (uint32)std::min<size_t>(65535, content.size() - at);
			w.put(0, 3);
			w.used = 8;
			w.put(n, 16);
			w.put(~n & 0xffff, 16);
			w.bytes += content.substr(at, n);
		}
		c.after(w);
		w.bytes += std::string(16, '\0');
		const char head[10] = { 0x1f, (char)0x8b, 8, 0, 0, 0, 0, 0, 0, 3 };
		write_file(file, std::string(head, 10) + w.bytes);
		bool answered_all = false;
		const std::string total = own_beside_gzread(file, answered_all, false, false);
		EXPECT_FALSE(answered_all);
		EXPECT_EQ(total.size(), c.first_piece ? (size_t)P : 0);
	}
}

TEST(LoadsaveGzipOwnInflate, ABatchOfDamagedFilesReadsAsWithGzreadAlone)
{
	// A fixed batch of damaged files (bits flipped anywhere, cuts, stray
	// bytes put in): call for call beside gzread, each piece the own inflate
	// answers is gzread's; and the whole reader with it gives the very bytes,
	// fatal error and close that gzread alone gives.
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("batch.sve");
	// Letters, and runs of earlier content near and far: matches of every
	// distance, and blocks of both kinds.
	std::string data = pattern(2 * B + 7777, 91);
	for(size_t at = 1000; at + 2000 < data.size(); at += 9000) {
		const size_t from = at - 1 - (at * 7) % (at < 32768 ? at - 1 : 32767);
		for(size_t i = 0; i < 700; i++) {
			data[at + i] = data[from + i];
		}
	}
	const std::string intact = gzip_savegame(file, data);
	std::mt19937 rng(7031);
	for(int i = 0; i < 48; i++) {
		std::string bytes = intact;
		const unsigned kind = rng() % 3;
		// Past the header line's first bytes, which gzread reads alone.
		const size_t at = 40 + rng() % (bytes.size() - 40);
		if(kind == 0) {
			flip_bits(bytes, at * 8 + rng() % 8, 1 + rng() % 3);
		}
		else if(kind == 1) {
			bytes.resize(at);
		}
		else {
			bytes.insert(at, std::string(1 + rng() % 3, (char)(rng() & 0xff)));
		}
		SCOPED_TRACE("damage " + std::to_string(i) + " of kind " + std::to_string(kind) + " at " + std::to_string(at));
		write_file(file, bytes);
		bool answered_all = false;
		own_beside_gzread(file, answered_all, true);
		const outcome_t zlib_alone = gzip_outcome(file, 2 * data.size(), false);
		const outcome_t own = gzip_outcome(file, 2 * data.size(), true);
		EXPECT_TRUE(own == zlib_alone) << "gzread: " << zlib_alone.got.size() << " bytes, " << zlib_alone.fatal << " / "
			<< zlib_alone.closed << "; own: " << own.got.size() << " bytes, " << own.fatal << " / " << own.closed;
	}
}

TEST(LoadsaveGzipOwnInflate, AGzipFileIsReadAlikeWithAndWithoutIt)
{
	// The whole reader with the own inflate and with gzread alone, intact
	// and damaged files, bytes read directly before the buffering, and a
	// content that ends right at a piece's end: the very bytes, the same
	// fatal error and the same close.
	const size_t B = loadsave_t::BUFFER_SIZE;
	const uint32 P = loadsave_detail::FILL_PIECE;
	temp_dir_t dir;
	const std::string file = dir.path("alike.sve");
	const std::string data = pattern(4 * B + 999, 71);
	const std::string intact = gzip_savegame(file, data);
	const size_t late = gzip_offset_of(intact, 7 * B / 2);
	const gzip_damage_t cases[] = {
		{ "nothing", [](std::string &) {}, true },
		{ "bytes late in the stream", [&](std::string &b) { flip_bits(b, late * 8, 24); }, false },
		{ "the check", [&](std::string &b) { flip_bits(b, (b.size() - 7) * 8, 2); }, false },
		{ "cut late in the stream", [&](std::string &b) { b.resize(late); }, false },
		{ "cut off the last byte", [&](std::string &b) { b.resize(b.size() - 1); }, false },
		{ "stray bytes after the trailer", [&](std::string &b) { b += std::string(100, 'x'); }, true },
		{ "a second member", [&](std::string &b) { b += b; }, false },
		// As the gzip tool writes it.
		{ "a file name in the header", [&](std::string &b) { b[3] = 8; b.insert(10, std::string("world.sve") + '\0'); }, true },
		{ "a file name and bytes late in the stream", [&](std::string &b) {
			flip_bits(b, late * 8, 24);
			b[3] = 8;
			b.insert(10, std::string("world.sve") + '\0');
		}, false },
	};
	for(const gzip_damage_t &c : cases) {
		for(size_t direct : { (size_t)0, (size_t)70001 }) {
			SCOPED_TRACE(std::string(c.what) + ", direct " + std::to_string(direct));
			std::string bytes = intact;
			c.damage(bytes);
			write_file(file, bytes);
			const outcome_t zlib_alone = gzip_outcome(file, 2 * data.size(), false, direct);
			const outcome_t own = gzip_outcome(file, 2 * data.size(), true, direct);
			EXPECT_TRUE(own == zlib_alone) << "gzread: " << zlib_alone.got.size() << " bytes, " << zlib_alone.fatal << " / "
				<< zlib_alone.closed << "; own: " << own.got.size() << " bytes, " << own.fatal << " / " << own.closed;
			if(c.intact) {
				// All of it but the last read's bytes, which the fatal
				// error at the end takes with it.
				EXPECT_TRUE(data.compare(0, own.got.size(), own.got) == 0);
				EXPECT_GT(own.got.size() + 4096, data.size());
			}
		}
	}
	// A content of whole pieces: the last piece is full, the next call finds
	// the end.
	const std::string whole = pattern(5 * P, 72);
	gzip_savegame(file, whole);
	for(bool own : { false, true }) {
		SCOPED_TRACE(own ? "own" : "gzread");
		const outcome_t o = gzip_outcome(file, whole.size() + 1, own);
		EXPECT_TRUE(whole.compare(0, o.got.size(), o.got) == 0);
		EXPECT_GT(o.got.size() + 4096, whole.size());
		EXPECT_NE(o.fatal.find("savegame corrupt, not enough data"), std::string::npos) << o.fatal;
	}
}

TEST(LoadsaveGzipOwnInflate, DirectReadsAfterSwitchingOffGoOnWhereTheThreadStopped)
{
	// Switching buffering off drops what the background thread had inflated
	// ahead; direct reads then go on after the last piece it read, gzread
	// first making the reads the own inflate answered.
	const size_t B = loadsave_t::BUFFER_SIZE;
	const uint32 P = loadsave_detail::FILL_PIECE;
	temp_dir_t dir;
	const std::string file = dir.path("switch.sve");
	const std::string data = pattern((loadsave_t::QUEUE_BUFFERS + 4) * B, 52);
	gzip_savegame(file, data);
	for(bool own : { false, true }) {
		SCOPED_TRACE(own ? "own" : "gzread");
		own_inflate_t o(own);
		const size_t direct = 1000;
		const size_t buffered = B + 5;
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		std::string got(direct + buffered, '\0');
		ASSERT_EQ(f.read(got.data(), direct), direct);
		f.set_buffered(true);
		for(size_t done = direct; done < got.size(); done += 4096) {
			const size_t n = std::min<size_t>(4096, got.size() - done);
			ASSERT_EQ(f.read(got.data() + done, n), n);
		}
		EXPECT_TRUE(got == data.substr(0, direct + buffered));
		f.set_buffered(false);
		std::string after(4096, '\0');
		ASSERT_EQ(f.read(after.data(), after.size()), after.size());
		// The thread's pieces start after the 16 KiB that the direct reads
		// fetched ahead.
		const size_t at = data.find(after);
		ASSERT_NE(at, std::string::npos);
		EXPECT_GE(at, direct + buffered);
		EXPECT_EQ((at - 16 * 1024) % P, 0u) << at;
		EXPECT_FALSE(f.had_short_read());
		EXPECT_EQ(f.close(), nullptr);
	}
}

TEST(LoadsaveGzipOwnInflate, BufferingSwitchedOnAgainGoesOnAsGzreadAlone)
{
	// Buffering on and off several times, with and without direct reads in
	// between (the reads the own inflate answered are made before the gzFile
	// is used again, also by a new own inflate that starts where it
	// stands), on files as written and with the header fields that inflate
	// reads itself. How far the thread ran ahead of a switch-off varies (it
	// may have reached the end), so each stretch is checked for following on
	// after the one before: the content in order, never a byte twice, then
	// the error of a read past its end.
	const size_t B = loadsave_t::BUFFER_SIZE;
	temp_dir_t dir;
	const std::string file = dir.path("again.sve");
	const std::string data = pattern(6 * B + 17, 91);
	const std::string intact = gzip_savegame(file, data);
	struct case_t
	{
		const char *what;
		std::function<void(std::string &)> change;
	};
	const case_t cases[] = {
		{ "as written", [](std::string &) {} },
		{ "an extra field and a comment", [](std::string &b) { b[3] = 4 | 16; b.insert(10, std::string("\x05\x00" "abcde" "note\0", 12)); } },
		{ "an extra field, a name and a comment", [](std::string &b) { b[3] = 4 | 8 | 16; b.insert(10, std::string("\x02\x00" "xyname\0note\0", 14)); } },
	};
	struct way_t
	{
		size_t buffered;   // bytes read in the first buffered stretch
		size_t direct;     // bytes read directly after each stretch
	};
	const way_t ways[] = { { 0, 333 }, { 5, 0 }, { B + 3, 333 }, { B + 3, 0 } };
	for(const case_t &c : cases) {
		std::string bytes = intact;
		c.change(bytes);
		write_file(file, bytes);
		for(const way_t &way : ways) {
			for(bool own : { false, true }) {
				SCOPED_TRACE(std::string(c.what) + ", buffered " + std::to_string(way.buffered) + ", direct " + std::to_string(way.direct) + (own ? ", own" : ", gzread"));
				own_inflate_t o(own);
				std::vector<std::string> stretches(1);
				const std::string fatal = fatal_text([&] {
					loadsave_t f;
					if(!f.rd_open(file.c_str())) {
						return;
					}
					auto take = [&](size_t n) {
						std::string buf(n, '\0');
						buf.resize(f.read(buf.data(), n));
						stretches.back() += buf;
					};
					take(100);
					for(int stretch = 0; stretch < 3; stretch++) {
						f.set_buffered(true);
						stretches.emplace_back();
						for(size_t n = way.buffered + (size_t)stretch * B / 2 + 4000; n > 0; n -= std::min<size_t>(n, 4096)) {
							take(std::min<size_t>(n, 4096));
						}
						f.set_buffered(false);
						stretches.emplace_back();
						take(way.direct);
					}
					f.set_buffered(true);
					stretches.emplace_back();
					for(;;) {
						take(4096);
					}
				});
				EXPECT_NE(fatal.find("savegame corrupt, not enough data"), std::string::npos) << fatal;
				size_t end = 0;
				for(const std::string &s : stretches) {
					if(s.empty()) {
						continue;
					}
					const size_t at = data.find(s, end);
					ASSERT_NE(at, std::string::npos) << "a stretch of " << s.size() << " bytes after " << end;
					end = at + s.size();
				}
			}
		}
	}
}

TEST(LoadsaveGzipOwnInflate, AFileChangedUnderItIsLeftToGzread)
{
	// The file cut, grown, emptied or unreadable after pieces were answered:
	// the own inflate answers no further piece from it, and leaves the rest
	// to gzread.
	const uint32 P = loadsave_detail::FILL_PIECE;
	temp_dir_t dir;
	const std::string file = dir.path("changed.sve");
	const std::string other = dir.path("other");
	write_file(other, "x");
	const std::string intact = gzip_savegame(file, pattern(20 * P + 5, 93));
	struct case_t
	{
		const char *what;
		std::function<void(int)> change;
	};
	const case_t cases[] = {
		{ "cut in half", [&](int) { ASSERT_EQ(truncate(file.c_str(), (off_t)intact.size() / 2), 0); } },
		{ "grown", [&](int) { std::ofstream(file, std::ios::app) << "more"; } },
		{ "emptied", [&](int) { ASSERT_EQ(truncate(file.c_str(), 0), 0); } },
		// pread fails on a descriptor open for writing only
		{ "unreadable", [&](int fdn) {
			const int w = open(other.c_str(), O_WRONLY);
			ASSERT_GE(w, 0);
			ASSERT_EQ(dup2(w, fdn), fdn);
			close(w);
		} },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		write_file(file, intact);
		const int fdn = open(file.c_str(), O_RDONLY);
		ASSERT_GE(fdn, 0);
		loadsave_detail::gz_inflate_t own(fdn, 0, 0, P);
		ASSERT_TRUE(own.is_usable());
		std::string out(2 * P, '\0');
		for(int i = 0; i < 3; i++) {
			ASSERT_EQ(own.read((uint8 *)out.data(), 2 * P), (int)P);
		}
		c.change(fdn);
		int last = (int)P;
		for(int i = 0; i < 40 && last >= (int)P; i++) {
			last = own.read((uint8 *)out.data(), 2 * P);
		}
		EXPECT_EQ(last, -1);
		close(fdn);
	}
}

TEST(LoadsaveGzipOwnInflate, BothReadersReadTheFileThatWasOpened)
{
	// A load reads the file its open found under the name, whole, with gzread
	// alone and with the own inflate, however the name changes meanwhile:
	// after the open (the file replaced by another gzip or a bzip2 file, or
	// removed), and while it opens (the name switched among three files all
	// the time), where each load reads one of them whole, never the start of
	// one and the rest of another, nor the other kind's header.
	const uint32 P = loadsave_detail::FILL_PIECE;
	temp_dir_t dir;
	const std::string name = dir.path("world.sve");
	const std::string moving = dir.path("moving");
	const std::string files[] = { dir.path("first"), dir.path("second"), dir.path("packed") };
	const std::string contents[] = { pattern(5 * P + 77, 11), pattern(5 * P + 77, 12), pattern(5 * P + 77, 13) };
	gzip_savegame(files[0], contents[0]);
	gzip_savegame(files[1], contents[1]);
	bzip2_savegame(files[2], contents[2]);
	// Puts file k under the name, in one step.
	auto put = [&](int k) {
		unlink(moving.c_str());
		return link(files[k].c_str(), moving.c_str()) == 0 && rename(moving.c_str(), name.c_str()) == 0;
	};
	// Reads a file as a load does (its first bytes directly, the rest
	// buffered): what it read, or why it failed.
	auto read_open = [&](loadsave_t &f) {
		std::string got(contents[0].size(), '\0');
		const std::string fatal = fatal_text([&] {
			const size_t direct = 1000;
			ASSERT_EQ(f.read(got.data(), direct), direct);
			f.set_buffered(true);
			for(size_t done = direct; done < got.size(); done += 4096) {
				const size_t n = std::min<size_t>(4096, got.size() - done);
				ASSERT_EQ(f.read(got.data() + done, n), n);
			}
			f.set_buffered(false);
		});
		EXPECT_EQ(fatal, "(no fatal error)");
		EXPECT_FALSE(f.had_short_read());
		EXPECT_EQ(f.close(), nullptr);
		return got;
	};
	struct change_t
	{
		const char *what;
		std::function<void()> change;
	};
	const change_t changes[] = {
		{ "replaced by another gzip file", [&] { ASSERT_TRUE(put(1)); } },
		{ "replaced by a bzip2 file", [&] { ASSERT_TRUE(put(2)); } },
		{ "removed", [&] { ASSERT_EQ(unlink(name.c_str()), 0); } },
	};
	for(bool own : { false, true }) {
		own_inflate_t o(own);
		for(const change_t &c : changes) {
			SCOPED_TRACE(std::string(c.what) + (own ? ", own" : ", gzread"));
			ASSERT_TRUE(put(0));
			loadsave_t f;
			ASSERT_TRUE(f.rd_open(name.c_str()));
			c.change();
			EXPECT_TRUE(read_open(f) == contents[0]);
		}
	}
	ASSERT_TRUE(put(0));
	struct switcher_t
	{
		std::atomic<bool> stop{ false };
		std::thread thread;
		~switcher_t()
		{
			stop = true;
			thread.join();
		}
	} switcher;
	switcher.thread = std::thread([&] {
		for(int k = 1; !switcher.stop.load(std::memory_order_relaxed); k = (k + 1) % 3) {
			put(k);
		}
	});
	for(bool own : { false, true }) {
		own_inflate_t o(own);
		for(int round = 0; round < 40; round++) {
			SCOPED_TRACE(std::string(own ? "own" : "gzread") + ", round " + std::to_string(round));
			loadsave_t f;
			if(!f.rd_open(name.c_str())) {
				ADD_FAILURE() << "not opened";
				continue;
			}
			const std::string got = read_open(f);
			EXPECT_TRUE(got == contents[0] || got == contents[1] || got == contents[2]);
		}
	}
}

TEST(LoadsaveGzipOwnInflate, ADamagedFileIsNamedInZlibsMessageByItsName)
{
	// The message closing a damaged gzip file gives is zlib's, with the
	// file's name before it, as gzread on the file opened by that name
	// words it.
	temp_dir_t dir;
	const std::string file = dir.path("damaged.sve");
	const std::string intact = gzip_savegame(file, pattern(300000, 21));
	const size_t mid = gzip_offset_of(intact, 150000);
	const gzip_damage_t cases[] = {
		{ "cut in the middle", [&](std::string &b) { b.resize(mid); }, false },
		{ "bytes in the middle", [&](std::string &b) { flip_bits(b, mid * 8, 16); }, false },
		{ "the check", [&](std::string &b) { flip_bits(b, (b.size() - 8) * 8 + 3, 1); }, false },
	};
	for(const gzip_damage_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bytes = intact;
		c.damage(bytes);
		write_file(file, bytes);
		gzFile gz = gzopen(file.c_str(), "rb");
		ASSERT_NE(gz, nullptr);
		std::string buf(65536, '\0');
		while(gzread(gz, buf.data(), (unsigned)buf.size()) > 0) {
		}
		int err = Z_OK;
		const std::string expected = gzerror(gz, &err);
		gzclose(gz);
		ASSERT_NE(err, Z_OK);
		ASSERT_EQ(expected.rfind(file + ": ", 0), 0u) << expected;

		loadsave_t f;
		ASSERT_TRUE(f.rd_open(file.c_str()));
		while(f.read(buf.data(), buf.size()) == buf.size()) {
		}
		const char *closed = nullptr;
		log_of([&] { closed = f.close(); });
		ASSERT_NE(closed, nullptr);
		EXPECT_EQ(std::string(closed), expected);
	}
}
