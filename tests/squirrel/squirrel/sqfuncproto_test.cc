/*
 * Tests how function prototypes are written to a byte stream and read back, and how source lines
 * and local variables are looked up in them. The fixture builds a sample prototype, wraps it in a
 * closure and saves it through mem_write into a byte vector; loading runs the other way through
 * mem_read. Most tests damage either the prototype before saving or the bytes after it, then
 * expect the reader to refuse the result with a given message. The VM's last error is shared
 * state, so it is cleared before each load. Object chain lengths taken before and after show
 * whether a refused load left anything behind.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqcompiler.h"
#include "squirrel/squirrel/sqfuncproto.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

typedef std::vector<unsigned char> bytes_t;

// In-memory stream handed to the save and load callbacks as their user pointer. Writing appends to
// bytes and leaves pos alone; reading advances pos, so a stream to be read starts with pos at 0.
struct mem_stream_t {
	bytes_t bytes;
	size_t pos = 0;
	size_t fail_after = SIZE_MAX;  // writes fail once this many bytes are written
};

SQInteger mem_write(SQUserPointer up, SQUserPointer data, SQInteger size)
{
	mem_stream_t *s = static_cast<mem_stream_t *>(up);
	// A write that would cross the limit is refused whole: with fail_after 10 and 8 bytes stored,
	// a 4-byte write stores nothing and reports 3. The short count is the only failure signal the
	// caller gets.
	if(s->bytes.size() + size_t(size) > s->fail_after) {
		return size - 1;
	}
	const unsigned char *p = static_cast<const unsigned char *>(data);
	s->bytes.insert(s->bytes.end(), p, p + size);
	return size;
}

SQInteger mem_read(SQUserPointer up, SQUserPointer buf, SQInteger size)
{
	mem_stream_t *s = static_cast<mem_stream_t *>(up);
	// Near the end the read is cut to what is left, and the short count tells the reader that the
	// stream ran out. As pos grows by n alone, it never passes the size and the subtraction cannot
	// wrap.
	size_t n = std::min(size_t(size), s->bytes.size() - s->pos);
	// An empty vector may return a null data pointer, which memcpy must not be given even for zero
	// bytes.
	if(n) {
		memcpy(buf, s->bytes.data() + s->pos, n);
	}
	s->pos += n;
	return SQInteger(n);
}

// Little-endian byte builder for expected streams.
struct byte_builder_t {
	bytes_t b;
	byte_builder_t &u8(uint8 v) { b.push_back(v); return *this; }
	// Shifting out the low byte first fixes the byte order whatever the host's is: u32(8) appends
	// 08 00 00 00.
	byte_builder_t &u32(uint32 v) { for(int i = 0; i < 4; i++) b.push_back(uint8(v >> (8 * i))); return *this; }
	byte_builder_t &u64(uint64 v) { for(int i = 0; i < 8; i++) b.push_back(uint8(v >> (8 * i))); return *this; }
	// A string is its 4-byte type tag, an 8-byte length and the characters without a terminating
	// zero, so "this" takes 4 + 8 + 4 = 16 bytes.
	byte_builder_t &str(const char *s) { u32(OT_STRING); u64(strlen(s)); b.insert(b.end(), s, s + strlen(s)); return *this; }
	byte_builder_t &part() { return u32(0x50415254); }
};

// Both messages are compared for equality with last_error(), so they must match the reader's text
// to the letter.
const char *const read_failure = "io error, read function failure, the origin stream could be corrupted/trucated";
const char *const corrupted = "invalid or corrupted closure stream";

// Fixture with the sample prototype and the save, load and refusal helpers. Tests of damaged
// streams go through expect_refused so that the message, the empty result and the cleanup are
// checked together.
class SqFuncProtoTest : public SqVmTest {
protected:
	void SetUp() override
	{
		SqVmTest::SetUp();
		// Taken after the base class has set up the VM, so objects belonging to the VM itself are
		// already counted and a test may compare against this at its end.
		baseline = chain_length();
	}

	// main(this) { local x = "hello"; ... return x } with one nested function
	// that captures x and has a default parameter.
	SQObjectPtr sample()
	{
		// The counts run: instructions, literals, parameters, nested functions, outers, line
		// entries, locals, default parameters. The lists are sized here, so every index filled in
		// below has to stay under its count.
		SQFunctionProto *inner = SQFunctionProto::Create(ss, 2, 0, 2, 0, 1, 1, 0, 1);
		// Held by a counted pointer at once, before the str() calls below create further objects.
		SQObjectPtr innerp(inner);
		inner->_sourcename = str("test.nut");
		inner->_name = str("inner");
		inner->_stacksize = 2;
		inner->_parameters[0] = str("this");
		inner->_parameters[1] = str("a");
		// The captured x lives in slot 1 of the enclosing frame, matching _pos = 1 of the local
		// declared in main below.
		inner->_outervalues[0] = SQOuterVar(str("x"), SQObjectPtr(SQInteger(1)), OUTER_OF_LOCAL);
		inner->_lineinfos[0] = { 5, 0 };
		// The default value is taken from slot 2 of the enclosing frame, the last slot of main's
		// three.
		inner->_defaultparams[0] = 2;
		inner->_instructions[0] = SQInstruction(OP_GET_OUTER, 1, 0);
		inner->_instructions[1] = SQInstruction(OP_RETURN, 1, 1);

		// Five literals are reserved but only 0 to 3 are filled. The last stays null, and the
		// write failure test later puts an unwritable value there.
		SQFunctionProto *f = SQFunctionProto::Create(ss, 5, 5, 1, 1, 0, 2, 1, 0);
		SQObjectPtr fp(f);
		f->_sourcename = str("test.nut");
		f->_name = str("main");
		f->_stacksize = 3;
		f->_parameters[0] = str("this");
		f->_literals[0] = str("hello");
		f->_literals[1] = SQFloat(1.5f);
		f->_literals[2] = SQInteger(-7);
		f->_literals[3] = true;
		f->_functions[0] = innerp;
		f->_lineinfos[0] = { 1, 0 };
		f->_lineinfos[1] = { 2, 3 };
		f->_localvarinfos[0]._name = str("x");
		f->_localvarinfos[0]._pos = 1;
		f->_localvarinfos[0]._start_op = 0;
		f->_localvarinfos[0]._end_op = 4;
		f->_instructions[0] = SQInstruction(OP_LOAD, 1, 0);
		f->_instructions[1] = SQInstruction(OP_LOAD_INT, 2, 42);
		f->_instructions[2] = SQInstruction(OP_CLOSURE, 2, 0);
		// Jump offsets count from the following instruction: at index 3 an offset of 0 leads to 3
		// + 1 + 0 = 4, the return. The refusal cases for jumps rely on this.
		f->_instructions[3] = SQInstruction(OP_JUMP_IF_FALSE, 2, 0);
		f->_instructions[4] = SQInstruction(OP_RETURN, 1, 1);
		return fp;
	}

	SQObjectPtr closure_of(const SQObjectPtr &proto)
	{
		return SQObjectPtr(SQClosure::Create(ss, _funcproto(proto), root()->GetWeakRef(OT_TABLE)));
	}

	// Also expects the write to succeed, so a prototype broken on purpose must still be accepted
	// by the writer; the refusal is left to the reader.
	bytes_t save(const SQObjectPtr &proto)
	{
		mem_stream_t s;
		SQObjectPtr c = closure_of(proto);
		EXPECT_TRUE(_closure(c)->Save(vm, &s, mem_write)) << last_error();
		return s.bytes;
	}

	bool load(const bytes_t &bytes, SQObjectPtr &out)
	{
		mem_stream_t s;
		s.bytes = bytes;
		// Clears any message from an earlier attempt, so that what last_error() gives afterwards
		// belongs to this load.
		vm->_last_error.Null();
		return SQClosure::Load(vm, &s, mem_read, out);
	}

	// Loads and expects the given error; nothing may remain of the attempt.
	void expect_refused(const bytes_t &bytes, const std::string &error)
	{
		// Counted before the load, since the caller may be holding a sample of its own; comparing
		// with baseline here would count that as a leftover.
		SQInteger before = chain_length();
		SQObjectPtr out;
		EXPECT_FALSE(load(bytes, out));
		EXPECT_EQ(last_error(), error);
		EXPECT_EQ(sq_type(out), OT_NULL);
		EXPECT_EQ(chain_length(), before);
	}

	// Changes a sample prototype, writes it and expects the reader to refuse it.
	void expect_changed_refused(const std::function<void(SQFunctionProto *main, SQFunctionProto *inner)> &change,
	                            const std::string &error = corrupted)
	{
		// The change is made on the live objects, not on bytes, so a case can name a field and
		// need not know its offset in the stream. The nested function is passed second.
		SQObjectPtr p = sample();
		change(_funcproto(p), _funcproto(_funcproto(p)->_functions[0]));
		expect_refused(save(p), error);
	}

	SQInteger baseline = 0;
	SQAllocAccount account;  // outlives every block charged to it
};

TEST_F(SqFuncProtoTest, MinimalFunctionWritesEveryPartAndCount)
{
	SQFunctionProto *f = SQFunctionProto::Create(ss, 1, 0, 1, 0, 0, 0, 0, 0);
	SQObjectPtr fp(f);
	f->_stacksize = 1;
	f->_parameters[0] = str("this");
	f->_instructions[0] = SQInstruction(OP_RETURN, 255, 0);
	byte_builder_t e;
	// The head is a tag followed by the sizes of a character, an integer and a float, 4 bytes each
	// and 16 in all.
	e.u32(0x53514952).u32(1).u32(8).u32(4);
	// The unset source name and name are written as bare null tags with no payload.
	e.part().u32(OT_NULL).u32(OT_NULL).part();
	// Eight counts of 8 bytes each, in the order of the parts that follow. Here only the second,
	// parameters, and the seventh, instructions, are 1. A part with a zero count still writes its
	// tag.
	e.u64(0).u64(1).u64(0).u64(0).u64(0).u64(0).u64(1).u64(0);  // literals .. nested functions
	e.part();            // literals
	e.part().str("this");  // parameters
	e.part();            // outers
	e.part();            // locals
	e.part();            // lines
	e.part();            // default parameters
	// An instruction takes 8 bytes: _arg1 as 32 bits, then the opcode, _arg0 and the two remaining
	// arguments as one byte each.
	e.part().u32(0).u8(OP_RETURN).u8(255).u8(0).u8(0);
	e.part();            // nested functions
	// Stack size, generator flag and varargs close the record, after any nested functions.
	e.u64(1).u8(0).u64(0);
	e.u32(0x5441494C);
	EXPECT_EQ(save(fp), e.b);
}

TEST_F(SqFuncProtoTest, LiteralsAreWrittenWithTheirTags)
{
	bytes_t b = save(sample());
	auto find = [&b](const bytes_t &needle) {
		return std::search(b.begin(), b.end(), needle.begin(), needle.end()) != b.end();
	};
	// The tag and the value are both little-endian: 1.5 as a 32-bit float is 0x3FC00000, stored as
	// 00 00 C0 3F.
	EXPECT_TRUE(find({ 0x04, 0x00, 0x00, 0x05, 0x00, 0x00, 0xC0, 0x3F }));  // float 1.5
	EXPECT_TRUE(find(byte_builder_t().str("hello").b));
	// Integers and bools both carry an 8-byte payload, so -7 is written as its 64-bit two's
	// complement.
	EXPECT_TRUE(find(byte_builder_t().u32(OT_INTEGER).u64(uint64(-7)).b));
	EXPECT_TRUE(find(byte_builder_t().u32(OT_BOOL).u64(1).b));
}

TEST_F(SqFuncProtoTest, ReadingBackGivesTheSamePrototype)
{
	SQObjectPtr p = sample();
	bytes_t b = save(p);
	SQObjectPtr c;
	ASSERT_TRUE(load(b, c)) << last_error();
	ASSERT_EQ(sq_type(c), OT_CLOSURE);
	SQFunctionProto *f = _closure(c)->_function;
	EXPECT_EQ(_closure(c)->_root, root()->_weakref);
	EXPECT_EQ(f->_stacksize, 3);
	EXPECT_EQ(f->_ninstructions, 5);
	EXPECT_EQ(_string(f->_literals[0]), _string(str("hello")));  // the interned string itself
	EXPECT_EQ(_float(f->_literals[1]), 1.5f);
	ASSERT_EQ(f->_nfunctions, 1);
	SQFunctionProto *inner = _funcproto(f->_functions[0]);
	EXPECT_STREQ(_stringval(inner->_name), "inner");
	EXPECT_EQ(inner->_defaultparams[0], 2);
	EXPECT_EQ(_integer(inner->_outervalues[0]._src), 1);
	// Compares the whole stream, which also covers the written fields not checked one by one
	// above.
	EXPECT_EQ(save(SQObjectPtr(f)), b);  // writes back byte for byte
}

TEST_F(SqFuncProtoTest, WriteFailuresAndUnwritableValues)
{
	SQObjectPtr p = sample();
	SQObjectPtr c = closure_of(p);
	// The head, names and part tags take 60 bytes and the counts reach to 124, so the limits fail
	// the first write, one inside the head and one among the counts.
	for(size_t cut : { size_t(0), size_t(10), size_t(100) }) {
		mem_stream_t s;
		s.fail_after = cut;
		EXPECT_FALSE(_closure(c)->Save(vm, &s, mem_write));
		EXPECT_EQ(last_error(), "io error (write function failure)");
	}
	// The closure shares this prototype, so the change reaches the next Save without building a
	// new closure.
	_funcproto(p)->_literals[4] = table();
	mem_stream_t s;
	EXPECT_FALSE(_closure(c)->Save(vm, &s, mem_write));
	EXPECT_EQ(last_error(), "cannot serialize a table");
}

TEST_F(SqFuncProtoTest, TruncatedStreamsFailAtEveryLength)
{
	bytes_t b = save(sample());
	// Starts with the empty stream and ends one byte short, where only the tail tag is incomplete.
	for(size_t len = 0; len < b.size(); len++) {
		SCOPED_TRACE(len);
		expect_refused(bytes_t(b.begin(), b.begin() + long(len)), read_failure);
	}
	EXPECT_EQ(chain_length(), baseline);
}

TEST_F(SqFuncProtoTest, WrongHeaderSizesAndTagsAreRefused)
{
	bytes_t b = save(sample());
	struct { size_t offset; uint32 value; } cases[] = {
		{ 0, 0x53514953 },  // head tag
		{ 4, 2 },           // character size
		{ 8, 4 },           // integer size
		{ 12, 8 },          // float size: a build with 8-byte floats
		{ 16, 0 },          // first part tag
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.offset);
		// A fresh copy for each case, so that one damaged field alone causes the refusal.
		bytes_t m = b;
		memcpy(&m[c.offset], &c.value, 4);
		expect_refused(m, corrupted);
	}
	bytes_t m = b;
	m[m.size() - 1] ^= 0xFF;  // tail tag
	expect_refused(m, corrupted);
}

TEST_F(SqFuncProtoTest, UnknownObjectTagsAreNamedInTheError)
{
	bytes_t b = save(sample());
	// the source name is the first object, right after the first part tag
	bytes_t m = b;
	uint32 table_tag = OT_TABLE;
	// Offset 20 is the 16-byte head plus the 4-byte part tag. Only the object's tag is replaced;
	// its length and characters stay.
	memcpy(&m[20], &table_tag, 4);
	expect_refused(m, "cannot serialize a table");
	uint32 nonsense = 0x12345;
	memcpy(&m[20], &nonsense, 4);
	expect_refused(m, "cannot serialize a value of unknown type");
}

// Counts and lengths are taken from the stream; a large one must fail at the
// stream's end, not reserve memory for it first.
TEST_F(SqFuncProtoTest, HugeCountsFailWithoutReservingMemory)
{
	SQObjectPtr p = sample();
	bytes_t b = save(p);
	// offsets: 16 head, part 4, source name string, name string, part 4, counts
	size_t counts = 16 + 4 + (4 + 8 + strlen("test.nut")) + (4 + 8 + strlen("main")) + 4;
	// The index selects one of the eight counts, so instructions, index 6, lie at 60 + 48 = 108. A
	// count of 0x7FFFFFFF passes the range check and fails later while reading; 0x80000000, one
	// more, and a negative count are refused as corrupted. With the literal count raised, the five
	// real literals are read and the next part's tag is then taken for an object tag.
	struct { size_t index; uint64 value; const char *error; } cases[] = {
		{ 6, 0x7FFFFFFF, read_failure },  // instructions
		{ 0, 0x7FFFFFFF, "cannot serialize a value of unknown type" },  // literals: the part tag follows
		{ 4, 0x7FFFFFFF, read_failure },  // line entries
		{ 6, 0x80000000, corrupted },
		{ 2, uint64(-1), corrupted },
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.index);
		bytes_t m = b;
		memcpy(&m[counts + 8 * c.index], &c.value, 8);
		// Resets the high-water mark, so the difference checked below covers this attempt alone.
		account.peak = account.used;
		SQUnsignedInteger before = account.used;
		{
			SQAllocScope scope(&account);
			expect_refused(m, c.error);
		}
		// Less than 1 MiB of growth is allowed, while even one byte for each of 0x7FFFFFFF claimed
		// entries would need nearly 2 GiB.
		EXPECT_LT(account.peak - before, 1u << 20);
	}
	// a string length beyond the stream
	bytes_t m = b;
	uint64 huge = uint64(1) << 40;
	// The source name's length follows its tag, at 16 + 4 + 4 = 24.
	memcpy(&m[24], &huge, 8);
	account.peak = account.used;
	SQUnsignedInteger before = account.used;
	{
		SQAllocScope scope(&account);
		expect_refused(m, read_failure);
	}
	EXPECT_LT(account.peak - before, 1u << 20);
	huge = uint64(-5);
	memcpy(&m[24], &huge, 8);
	expect_refused(m, corrupted);
}

TEST_F(SqFuncProtoTest, CodeThatWouldLeaveTheFrameOrTheListsIsRefused)
{
	typedef std::function<void(SQFunctionProto *, SQFunctionProto *)> change_t;
	// Each case breaks one rule of the sample, whose main function has slots 0 to 2, literals 0 to
	// 4, one nested function and no outers. Three values from slot 1 would reach slot 3, as in the
	// call and null cases. From instruction 3 a jump of 1 lands on 5, one past the end, and a jump
	// of -5 on -1. A new operand rule in the checker needs its own entry here.
	struct { const char *what; change_t change; } cases[] = {
		{ "unknown opcode", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1].op = OP_COUNT; } },
		{ "target slot beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1]._arg0 = 3; } },
		{ "literal index beyond the list", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[0]._arg1 = 5; } },
		{ "negative literal index", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[0]._arg1 = -1; } },
		{ "function index beyond the list", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[2]._arg1 = 1; } },
		{ "outer index beyond the list", [](SQFunctionProto *, SQFunctionProto *g) { g->_instructions[0]._arg1 = 1; } },
		{ "jump past the end", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[3]._arg1 = 1; } },
		{ "jump before the start", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[3]._arg1 = -5; } },
		{ "falls off the end", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[4] = SQInstruction(OP_LOAD_INT, 1, 0); } },
		{ "call arguments beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_CALL, 0, 0, 1, 3); } },
		{ "nulls beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_LOAD_NULLS, 1, 3); } },
		{ "foreach slots beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_FOREACH, 0, 0, 1); } },
		{ "packed slot beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_COMPOUND_ARITH, 0, (5 << 16) | 1, 0, '+'); } },
		{ "bad comparison code", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_CMP, 0, 1, 2, 1); } },
		{ "bad object kind", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_NEW_OBJECT, 0, 0, 0, 3); } },
		{ "oversized table hint", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_NEW_OBJECT, 0, 0x7FFFFFFF, 0, NEW_TABLE); } },
		{ "equality literal beyond the list", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[1] = SQInstruction(OP_EQ, 0, 9, 1, 255); } },
		{ "return value beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_instructions[4] = SQInstruction(OP_RETURN, 1, 200); } },
		{ "stack size zero", [](SQFunctionProto *f, SQFunctionProto *) { f->_stacksize = 0; } },
		{ "stack size above 256", [](SQFunctionProto *f, SQFunctionProto *) { f->_stacksize = 257; } },
		{ "local beyond the frame", [](SQFunctionProto *f, SQFunctionProto *) { f->_localvarinfos[0]._pos = 3; } },
		{ "nested outer beyond the enclosing frame", [](SQFunctionProto *, SQFunctionProto *g) { g->_outervalues[0]._src = SQInteger(3); } },
		{ "nested outer of an outer the enclosing function lacks", [](SQFunctionProto *, SQFunctionProto *g) { g->_outervalues[0]._type = OUTER_OF_OUTER; } },
		{ "nested default beyond the enclosing frame", [](SQFunctionProto *, SQFunctionProto *g) { g->_defaultparams[0] = 3; } },
		{ "parameter that is no name", [](SQFunctionProto *, SQFunctionProto *g) { g->_parameters[1] = SQInteger(1); } },
	};
	for(auto &c : cases) {
		SCOPED_TRACE(c.what);
		expect_changed_refused(c.change);
	}
	EXPECT_EQ(chain_length(), baseline);
}

TEST_F(SqFuncProtoTest, MainFunctionWithOutersIsRefused)
{
	SQObjectPtr p = sample();
	// the nested function is valid as a nested one, but not as a main function
	SQObjectPtr inner = _funcproto(p)->_functions[0];
	// The outers of a nested function refer to an enclosing frame, which a function loaded on its
	// own does not have.
	expect_refused(save(inner), corrupted);
	// nor is one without even its `this` parameter
	SQObjectPtr bare(SQFunctionProto::Create(ss, 1, 0, 0, 0, 0, 0, 0, 0));
	// Otherwise the same as the minimal function that can be written, so the missing parameter is
	// what gets it refused.
	_funcproto(bare)->_stacksize = 1;
	_funcproto(bare)->_instructions[0] = SQInstruction(OP_RETURN, 255, 0);
	expect_refused(save(bare), corrupted);
}

TEST_F(SqFuncProtoTest, FlagsAndBoolsOutsideZeroAndOneAreRefused)
{
	bytes_t b = save(sample());
	bytes_t m = b;
	// the last record's generator flag: 8 bytes of varargs and the tail tag follow it
	m[m.size() - 4 - 8 - 1] = 2;
	expect_refused(m, corrupted);
	bytes_t needle = byte_builder_t().u32(OT_BOOL).u64(1).b;
	m = b;
	auto at = std::search(m.begin(), m.end(), needle.begin(), needle.end());
	ASSERT_NE(at, m.end());
	// Skips the 4-byte tag and changes the lowest payload byte, turning the stored 1 into 2.
	at[4] = 2;
	expect_refused(m, corrupted);
}

TEST_F(SqFuncProtoTest, NestingDeeperThanTheLimitIsRefused)
{
	// Builds from the innermost function outwards and returns the outermost. A depth of n gives n
	// + 1 functions, so depth 0 is a single function with nothing nested.
	auto chain = [this](int depth) {
		SQObjectPtr inner;
		for(int i = 0; i <= depth; i++) {
			bool nested = sq_type(inner) != OT_NULL;
			SQFunctionProto *f = SQFunctionProto::Create(ss, 1, 0, 1, nested ? 1 : 0, 0, 0, 0, 0);
			SQObjectPtr fp(f);
			f->_stacksize = 1;
			f->_parameters[0] = str("this");
			f->_instructions[0] = SQInstruction(OP_RETURN, 255, 0);
			if(nested) {
				f->_functions[0] = inner;
			}
			// The previous function stays alive through the new one's _functions entry, so the
			// variable can be reused.
			inner = fp;
		}
		return inner;
	};
	SQObjectPtr ok;
	// The limit itself must still load; only one level more is refused.
	EXPECT_TRUE(load(save(chain(SQ_MAX_FUNCTION_NESTING)), ok)) << last_error();
	ok.Null();
	expect_refused(save(chain(SQ_MAX_FUNCTION_NESTING + 1)), corrupted);
}

// Every single-byte change of a valid stream either loads into a prototype
// that passes the checks, or fails with a message; never anything worse.
TEST_F(SqFuncProtoTest, EveryByteFlipIsLoadedSafelyOrRefused)
{
	bytes_t b = save(sample());
	for(size_t i = 0; i < b.size(); i++) {
		// Flips all bits, the lowest bit or the highest bit, so counts and indexes are changed
		// both by one and by large amounts or in sign.
		for(uint8 x : { uint8(0xFF), uint8(0x01), uint8(0x80) }) {
			bytes_t m = b;
			m[i] ^= x;
			SQObjectPtr out;
			if(load(m, out)) {
				ASSERT_EQ(sq_type(out), OT_CLOSURE);
				// A changed byte may still give a valid prototype, for instance another letter in
				// a name, so a successful load is accepted if the checks pass when run again.
				EXPECT_TRUE(_closure(out)->_function->Verify()) << "byte " << i;
			}
			else {
				EXPECT_NE(last_error(), "<none>") << "byte " << i;
			}
		}
	}
	EXPECT_EQ(chain_length(), baseline);
}

TEST_F(SqFuncProtoTest, LineLookupReportsTheInstructionBefore)
{
	SQObjectPtr p = sample();  // line 1 at 0, line 2 at 3
	SQFunctionProto *f = _funcproto(p);
	struct { SQInteger ip, line; } cases[] = { { 0, 1 }, { 1, 1 }, { 3, 1 }, { 4, 2 }, { 5, 2 } };
	for(auto &c : cases) {
		EXPECT_EQ(f->GetLine(f->_instructions + c.ip), c.line) << "ip " << c.ip;
	}
	SQObjectPtr bare(SQFunctionProto::Create(ss, 1, 0, 1, 0, 0, 0, 0, 0));
	// Without line entries there is nothing to search, and -1 stands for an unknown line.
	EXPECT_EQ(_funcproto(bare)->GetLine(_funcproto(bare)->_instructions), -1);
}

TEST_F(SqFuncProtoTest, LocalLookupByLiveRange)
{
	SQObjectPtr p(SQFunctionProto::Create(ss, 6, 0, 1, 0, 0, 0, 2, 0));
	SQFunctionProto *f = _funcproto(p);
	f->_stacksize = 3;
	f->_localvarinfos[0]._name = str("x");
	f->_localvarinfos[0]._pos = 1;
	f->_localvarinfos[0]._start_op = 0;
	f->_localvarinfos[0]._end_op = 3;
	f->_localvarinfos[1]._name = str("y");
	f->_localvarinfos[1]._pos = 2;
	f->_localvarinfos[1]._start_op = 2;
	f->_localvarinfos[1]._end_op = 5;
	SQInteger base = 10;
	// A local's value is at the frame base plus its _pos, here stack slots 11 and 12. The top is
	// set above both so that pushed results do not overwrite them.
	vm->_stack[SQUnsignedInteger(base + 1)] = SQObjectPtr(SQInteger(11));
	vm->_stack[SQUnsignedInteger(base + 2)] = SQObjectPtr(SQInteger(22));
	vm->_top = 20;
	EXPECT_STREQ(f->GetLocal(vm, base, 0, 1), "x");
	EXPECT_EQ(_integer(vm->Top()), 11);
	// The index counts only locals live at the given instruction, in list order. At 2 both are
	// live, so index 1 is y; at 4 x has ended and y moves to index 0.
	EXPECT_STREQ(f->GetLocal(vm, base, 1, 2), "y");
	EXPECT_EQ(_integer(vm->Top()), 22);
	EXPECT_STREQ(f->GetLocal(vm, base, 0, 4), "y");
	EXPECT_EQ(f->GetLocal(vm, base, 1, 1), nullptr);
	EXPECT_EQ(f->GetLocal(vm, base, 3, 2), nullptr);
	// a frame base beyond the stack reads nothing
	EXPECT_EQ(f->GetLocal(vm, vm->_stack.size(), 0, 1), nullptr);
	// Three lookups succeeded and each pushed one value, so 20 becomes 23. The failed ones must
	// push nothing.
	EXPECT_EQ(vm->_top, 23);
	// pushing a slot of a full stack moves the stack under the value
	SQUnsignedInteger full = vm->_stack.size();
	// With the top at the very end, the push has to grow the stack. The value comes from that same
	// stack, so it must survive the move to new storage.
	vm->_top = SQInteger(full);
	EXPECT_STREQ(f->GetLocal(vm, base, 0, 1), "x");
	EXPECT_GT(vm->_stack.size(), full);
	EXPECT_EQ(_integer(vm->Top()), 11);
	// Brings the top from full + 1 back to 20.
	vm->Pop(SQInteger(full) + 1 - 20);
}

// Running fuses instructions in memory; the stored form stays the plain one.
TEST_F(SqFuncProtoTest, FusedCodeIsWrittenAsPlainCode)
{
	const char *const sources[] = {
		"local s = 0; for(local i = 0; i < 3; i++) s += i; return s",
		// member reads and a method look-up by string literals
		"local t = { x = 0, y = 1 }; t.x = t.x + t.y; return t.len()",
	};
	for(const char *src : sources) {
		SCOPED_TRACE(src);
		SQObjectPtr proto;
		ASSERT_TRUE(CompileBuffer(vm, src, SQInteger(strlen(src)), "f.nut", proto, false, false));
		SQFunctionProto *f = _funcproto(proto);
		// Copied before save(), because fusing rewrites the opcodes in place and the compiled ones
		// could not be compared afterwards.
		std::vector<SQInstruction> plain(f->_instructions, f->_instructions + f->_ninstructions);
		bytes_t bytes = save(proto);  // makes a closure, which fuses
		bool fused = false;
		for(SQInteger i = 0; i < f->_ninstructions; i++) {
			fused = fused || f->_instructions[i].op != plain[size_t(i)].op;
		}
		// Makes sure the source really triggers fusing; without it the comparison below would
		// prove nothing.
		EXPECT_TRUE(fused);
		EXPECT_TRUE(f->Verify());
		// Reading refuses codes beyond the table, so the stream holds plain
		// ones; they must be the compiled ones.
		SQObjectPtr loaded;
		ASSERT_TRUE(load(bytes, loaded)) << last_error();
		const SQFunctionProto *g = _closure(loaded)->_function;
		ASSERT_EQ(g->_ninstructions, f->_ninstructions);
		for(SQInteger i = 0; i < g->_ninstructions; i++) {
			// Compared through PlainOp because loading makes a closure too, so the opcodes in
			// memory may be fused again.
			EXPECT_EQ(g->PlainOp(i), plain[size_t(i)].op) << i;
		}
	}
}

} // namespace
