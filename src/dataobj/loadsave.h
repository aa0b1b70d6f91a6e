#ifndef DATAOBJ_LOADSAVE_H
#define DATAOBJ_LOADSAVE_H

// The stream every savegame, settings file and network file is read and
// written through. One rdwr serves both directions, so reading and writing
// can never disagree on the order.

#include <bit>
#include <concepts>
#include <cstring>
#include <string>
#include <type_traits>

#include "../keltypes.h"
#include "../utils/plainstring.h"
#include "../kelmem.h"

// The savegame stream: the one container format of savegames, of
// "settings.xml" and of the small files of the GUI and the network. A stream
// has a direction (reading or saving), a representation (binary or XML) and a
// compression (none, gzip or bzip2), all fixed when the file is opened.
//
// Every persistent class has one rdwr(loadsave_t*) that serves both
// directions: each primitive below writes the variable when saving and
// overwrites it when reading. A binary file is the bare concatenation of the
// primitives' little-endian encodings; an XML file holds one element per
// primitive and a pair of tags per record.
//
// Large files can be buffered through a background thread that does the
// compression and the file access (set_buffered); only the primitives' byte
// copies then run on the caller's thread.
class loadsave_t
{
public:
	// Mode bits; the six values are the ones a file may be written in.
	enum mode_t {
		binary     = 0,
		xml        = 2,
		zipped     = 4,
		xml_zipped = 6,
		bzip2      = 8,
		xml_bzip2  = 10
	};

	// Configured modes of savegames ("saveformat") and autosaves
	// ("autosaveformat").
	static int save_mode;
	static int autosave_mode;
	// Buffered reading of a gzip file inflates with zlib's inflate on the
	// file itself and our check sum, gzread taking over wherever the file is
	// not as our writer makes it or is damaged; off, gzread alone (tests
	// compare the two).
	static bool gzip_own_inflate;

	// Bytes of the buffers kept from the last stream closed for the next
	// one (0: none kept).
	static size_t kept_buffers_size();

	// Size of each buffer of the buffered mode.
	static constexpr uint32 BUFFER_SIZE = 1024 * 1024;
	// Buffers of the buffered mode: the one the caller's thread works in
	// and those queued between it and the background thread, so that
	// decompression runs ahead of the reader (and compression behind the
	// writer) by up to this many buffers less one.
	static constexpr uint32 QUEUE_BUFFERS = 8;
	// Texts are stored with a 16-bit length; longer ones are cut.
	static constexpr uint32 MAX_TEXT_LEN = 32767;

	loadsave_t();
	~loadsave_t();
	loadsave_t(const loadsave_t &) = delete;
	loadsave_t &operator=(const loadsave_t &) = delete;

	// Opens a file for reading and reads its header. On failure the error
	// code tells why (see get_error).
	bool rd_open(const char *filename);

	// Opens a file for writing in one of the six modes and writes the header.
	// `pak_path` is the pakset's folder path or a short label ending in a
	// character that is dropped ("settings only/"); `version_text` is the
	// program's savegame version text. The data go to a temporary file beside
	// `filename`, which replaces `filename` only when close() succeeds, so a
	// failed or interrupted save never destroys the previous file. A new
	// file gets the permissions file_mode (0600 for a file of secrets).
	bool wr_open(const char *filename, int mode, const char *pak_path, const char *version_text, unsigned file_mode = 0666);

	// Finishes and closes the file. Returns null on success, else a text
	// describing the failure (a write error, or a read that ran out of data).
	const char *close();

	// Switches the buffered mode on or off (one background thread).
	void set_buffered(bool on);

	// Work the caller's thread may do while a buffered read waits for the
	// background thread to fill more of a buffer (a compressed file's reader
	// is often ahead of the decompression): called without the buffers'
	// lock as long as no more bytes are ready, each call a short piece, until it
	// returns false; null for none. It must not read from this file.
	void set_wait_work(bool (*work)(void *), void *data)
	{
		wait_work = work;
		wait_work_data = data;
	}

	// True when the input is exhausted.
	bool is_eof();

	// The raw byte channel under the primitives. read() returns the number
	// of bytes delivered; a short read is remembered (had_short_read).
	size_t read(void *buf, size_t len)
	{
		// The window check also refuses len 0, which the general path answers.
		if(len - 1 < (size_t)(rd_end - rd_at)) {
			memcpy(buf, rd_at, len);
			rd_at += len;
			return len;
		}
		if(len == 0) {
			return 0;
		}
		if(buffered && !saving && (mode & xml) && pushback_len == 0 && len <= buf_len[curr_buff] - buf_pos[curr_buff]) {
			memcpy(buf, ls_buf[curr_buff] + buf_pos[curr_buff], len);
			buf_pos[curr_buff] += (uint32)len;
			return len;
		}
		if(!buffered && pushback_len == 0 && len <= (size_t)(ahead_end - ahead_at)) {
			memcpy(buf, ahead_at, len);
			ahead_at += len;
			return len;
		}
		return read_slow(buf, len);
	}

	size_t write(const void *buf, size_t len)
	{
		if(len - 1 < (size_t)(wr_end - wr_at)) {
			memcpy(wr_at, buf, len);
			wr_at += len;
			return len;
		}
		if(len == 0) {
			return 0;
		}
		if(buffered && saving && (mode & xml) && len <= BUFFER_SIZE - buf_pos[curr_buff]) {
			memcpy(ls_buf[curr_buff] + buf_pos[curr_buff], buf, len);
			buf_pos[curr_buff] += (uint32)len;
			return len;
		}
		return write_slow(buf, len);
	}

	// The fixed-size primitives read or write a binary file straight in the
	// current buffer (or, reading unbuffered, zlib's read-ahead); XML, a
	// buffer that runs out and the end of the data take the general path.
	void rdwr_byte(sint8 &c)
	{
		const uint8 *p = nullptr;
		if(binary_bytes(1, p)) {
			c = (sint8)*p;
			return;
		}
		uint8 *q = nullptr;
		if(binary_room(1, q)) {
			*q = (uint8)c;
			return;
		}
		if(binary_ahead(1, p)) {
			c = (sint8)*p;
			return;
		}
		rdwr_byte_general(c);
	}
	void rdwr_byte(uint8 &c)
	{
		const uint8 *p = nullptr;
		if(binary_bytes(1, p)) {
			c = *p;
			return;
		}
		uint8 *q = nullptr;
		if(binary_room(1, q)) {
			*q = c;
			return;
		}
		if(binary_ahead(1, p)) {
			c = *p;
			return;
		}
		rdwr_byte_general(c);
	}
	void rdwr_short(sint16 &i) { rdwr_number(i, "i16"); }
	void rdwr_short(uint16 &i) { rdwr_number(i, "i16"); }
	void rdwr_long(sint32 &i) { rdwr_number(i, "i32"); }
	void rdwr_long(uint32 &i) { rdwr_number(i, "i32"); }
	void rdwr_longlong(sint64 &i) { rdwr_number(i, "i64"); }
	void rdwr_double(double &d)
	{
		const uint8 *p = nullptr;
		if(binary_bytes(8, p)) {
			const uint64 bits = little_endian<uint64>(p);
			memcpy(&d, &bits, sizeof(d));
			return;
		}
		uint8 *q = nullptr;
		if(binary_room(8, q)) {
			uint64 bits;
			memcpy(&bits, &d, sizeof(d));
			store_little_endian(q, bits);
			return;
		}
		if(binary_ahead(8, p)) {
			const uint64 bits = little_endian<uint64>(p);
			memcpy(&d, &bits, sizeof(d));
			return;
		}
		rdwr_double_general(d);
	}
	void rdwr_bool(bool &b)
	{
		const uint8 *p = nullptr;
		if(binary_bytes(1, p)) {
			b = *p == '1';
			return;
		}
		uint8 *q = nullptr;
		if(binary_room(1, q)) {
			*q = b ? '1' : '0';
			return;
		}
		if(binary_ahead(1, p)) {
			b = *p == '1';
			return;
		}
		rdwr_bool_general(b);
	}

	// A text on the heap (xmalloc/guarded_free); null stands for no text and
	// an empty text reads back as null. Reading frees the old text.
	void rdwr_str(const char *&s)
	{
		// No text read as no text, as most grounds of a map have it.
		if(s == nullptr && 2 <= (size_t)(rd_end - rd_at) && rd_at[0] == 0 && rd_at[1] == 0) {
			rd_at += 2;
			return;
		}
		rdwr_str_general(s);
	}
	// A text in a fixed buffer of `size` bytes; a stored text that does not
	// fit is fatal.
	void rdwr_str(char *buffer, size_t size);
	// An owned string. Reading never gives null: a missing text becomes the
	// empty string.
	void rdwr_str(plainstring &s) { rdwr_plainstring(*this, s, ""); }
	// Reading a binary file, the next text where it lies: when the current
	// buffer holds it whole and it is shorter than `size` bytes, `text`
	// points at its n bytes (not terminated, valid until the next read) and
	// it counts as read. Otherwise false, and nothing was touched:
	// rdwr_str(buffer, size) then reads it (XML, a text across a buffer's
	// end, one too long).
	bool rd_str_in_place(const char *&text, uint16 &n, size_t size)
	{
		if(2 <= (size_t)(rd_end - rd_at)) {
			const uint16 len = little_endian<uint16>(rd_at);
			if(len < size && 2 + (size_t)len <= (size_t)(rd_end - rd_at)) {
				text = reinterpret_cast<const char *>(rd_at + 2);
				n = len;
				rd_at += 2 + (size_t)len;
				return true;
			}
		}
		return false;
	}

	// Reading a binary file through the buffers, the next bytes where they
	// lie, for a record its reader takes apart itself: sets `p` to them and
	// returns how many the current buffer holds from here, 0 in every other
	// mode (XML, unbuffered, saving) and at a buffer's end. Nothing counts
	// as read until rd_skip(n), n at most that many.
	size_t rd_window(const uint8 *&p) const
	{
		p = rd_at;
		return (size_t)(rd_end - rd_at);
	}
	void rd_skip(size_t n) { rd_at += n; }

	// Saving a binary file through the buffers, the room where the next
	// bytes go, for a record its writer lays out itself: sets `p` to it and
	// returns how many bytes the current buffer has room for from here, 0
	// in every other mode (XML, unbuffered, reading) and when the buffer is
	// full. Nothing counts as written until wr_skip(n), n at most that many;
	// a writer that finds too little room writes through the primitives.
	size_t wr_window(uint8 *&p) const
	{
		p = wr_at;
		return (size_t)(wr_end - wr_at);
	}
	void wr_skip(size_t n) { wr_at += n; }

	// Begin and end of a record; only XML files hold them.
	void start_tag(const char *tag)
	{
		if(mode & xml) {
			start_tag_xml(tag);
		}
	}
	void end_tag(const char *tag)
	{
		if(mode & xml) {
			end_tag_xml(tag);
		}
	}

	// Type number of the next object of an object list.
	void wr_obj_id(sint16 id)
	{
		uint8 *q = nullptr;
		if(binary_room(1, q)) {
			*q = (uint8)id;
			return;
		}
		wr_obj_id_general(id);
	}
	sint16 rd_obj_id()
	{
		const uint8 *p = nullptr;
		if(binary_bytes(1, p) || binary_ahead(1, p)) {
			return (sint8)*p;
		}
		return rd_obj_id_general();
	}
	// Name markers of very old files (version 100999 or lower).
	void wr_obj_id(const char *name);
	void rd_obj_id(char *buffer, int size);

	// A record of fixed-size values (bytes, bools, numbers, doubles) whose
	// binary size the caller knows: while the stream's current buffer (or,
	// reading unbuffered, the read-ahead) holds all `size` bytes, or has
	// room for them, the values are taken from or put at their place after
	// this one bounds check. Otherwise (XML, a record across a buffer's end,
	// the end of the data) and for values beyond `size` bytes each value
	// goes through the stream's own primitive, so the bytes, the values and
	// the errors are those of the primitives one by one. Nothing else may
	// use the stream while a record is open; the record ends with its scope.
	class record_t
	{
	public:
		record_t(loadsave_t &f, size_t size) : file(f), limit(size)
		{
			if(size <= (size_t)(f.rd_end - f.rd_at)) {
				rd = f.rd_at;
				rd_pos = &f.rd_at;
			}
			else if(size <= (size_t)(f.wr_end - f.wr_at)) {
				wr = f.wr_at;
			}
			else if(f.binary_ahead_holds(size)) {
				rd = f.ahead_at;
				rd_pos = &f.ahead_at;
			}
		}
		~record_t() { leave(); }
		record_t(const record_t &) = delete;
		record_t &operator=(const record_t &) = delete;

		void rdwr_byte(uint8 &c)
		{
			if(rd && used + 1 <= limit) {
				c = rd[used++];
			}
			else if(wr && used + 1 <= limit) {
				wr[used++] = c;
			}
			else {
				leave();
				file.rdwr_byte(c);
			}
		}
		void rdwr_byte(sint8 &c)
		{
			if(rd && used + 1 <= limit) {
				c = (sint8)rd[used++];
			}
			else if(wr && used + 1 <= limit) {
				wr[used++] = (uint8)c;
			}
			else {
				leave();
				file.rdwr_byte(c);
			}
		}
		void rdwr_bool(bool &b)
		{
			if(rd && used + 1 <= limit) {
				b = rd[used++] == '1';
			}
			else if(wr && used + 1 <= limit) {
				wr[used++] = b ? '1' : '0';
			}
			else {
				leave();
				file.rdwr_bool(b);
			}
		}
		void rdwr_short(sint16 &i) { number(i); }
		void rdwr_short(uint16 &i) { number(i); }
		void rdwr_long(sint32 &i) { number(i); }
		void rdwr_long(uint32 &i) { number(i); }
		void rdwr_longlong(sint64 &i) { number(i); }
		void rdwr_double(double &d)
		{
			if(rd && used + 8 <= limit) {
				const uint64 bits = little_endian<uint64>(rd + used);
				memcpy(&d, &bits, sizeof(d));
				used += 8;
			}
			else if(wr && used + 8 <= limit) {
				uint64 bits;
				memcpy(&bits, &d, sizeof(d));
				store_little_endian(wr + used, bits);
				used += 8;
			}
			else {
				leave();
				file.rdwr_double(d);
			}
		}

	private:
		loadsave_t &file;
		const size_t limit;
		size_t used = 0;
		const uint8 *rd = nullptr;
		const uint8 **rd_pos = nullptr;
		uint8 *wr = nullptr;

		// Hands the position back to the stream: the bytes used count as
		// read or written, and every further value takes the stream's path.
		void leave()
		{
			if(rd) {
				*rd_pos = rd + used;
				rd = nullptr;
			}
			if(wr) {
				file.wr_at = wr + used;
				wr = nullptr;
			}
		}

		template<class T> void number(T &v)
		{
			typedef std::make_unsigned_t<T> U;
			if(rd && used + sizeof(T) <= limit) {
				v = (T)little_endian<U>(rd + used);
				used += sizeof(T);
			}
			else if(wr && used + sizeof(T) <= limit) {
				store_little_endian(wr + used, (U)v);
				used += sizeof(T);
			}
			else {
				leave();
				file.rdwr_number(v, sizeof(T) == 2 ? "i16" : sizeof(T) == 4 ? "i32" : "i64");
			}
		}
	};

	// Packs a version text: the low 32 bits hold
	// major * 1000000 + minor * 1000 + patch, bits 32 to 39 the branch number.
	// When `pak_buffer` is given (64 bytes) it receives the pakset name that
	// follows the version in a header line. The middle argument is ignored.
	static uint64 int_version(const char *text, int *ignored, char *pak_buffer);

	bool is_loading() const { return !saving; }
	bool is_saving() const { return saving; }
	bool is_xml() const { return (mode & xml) != 0; }
	bool is_zipped() const { return (mode & zipped) != 0; }
	bool is_bzip2() const { return (mode & bzip2) != 0; }
	uint32 get_version() const { return version; }
	uint8 get_branch_version() const { return branch_version; }
	const char *get_pak_name() const { return pak_name; }
	const char *get_filename() const { return filename.c_str(); }
	// Failure of the last open: 0 none, 1 the file cannot be opened, 2 a
	// bzip2 stream that cannot be started or whose first line cannot be read,
	// 4 no header of this format (or version 0), 5 an XML file newer than
	// this program.
	int get_error() const { return error_code; }
	// True once a read since the last open delivered fewer bytes than asked:
	// the file is truncated or corrupt, and the values read are incomplete.
	bool had_short_read() const { return short_read; }

private:
	struct file_handles_t;
	struct buffer_sync_t;

	int error_code;
	int mode;
	bool saving;
	bool buffered;

	// Buffering: the buffer the caller's thread uses, the next byte in
	// each buffer, and (reading) the valid bytes in each as far as the
	// caller's thread has seen them: a buffer the background thread is
	// still filling grows, and rd_complete says whether the current one
	// is done.
	uint32 curr_buff;
	uint32 buf_pos[QUEUE_BUFFERS];
	uint32 buf_len[QUEUE_BUFFERS];
	uint8 *ls_buf[QUEUE_BUFFERS];
	bool rd_complete = true;

	uint32 version;
	uint8 branch_version;
	int indent;
	char pak_name[64];
	std::string filename;
	file_handles_t *fd;

	std::string close_error;
	bool short_read;
	// Bytes read ahead while looking for a continued text section in XML;
	// read() delivers them first (last in, first out).
	uint8 pushback[16];
	uint8 pushback_len;
	buffer_sync_t *sync;
	// Unbuffered reading through zlib: the bytes fetched ahead and not yet
	// delivered (both null when there are none).
	const uint8 *ahead_at = nullptr;
	const uint8 *ahead_end = nullptr;
	// The background reader has found the end of the data and ended.
	bool loader_stopped;
	// Set by set_wait_work; only the caller's thread uses them.
	bool (*wait_work)(void *) = nullptr;
	void *wait_work_data = nullptr;

	// The caller's window on the current buffer of a buffered binary
	// stream: reading, its next byte and the end of its valid bytes;
	// saving, the next free byte and the end of the buffer. Null in every
	// other case, so that one bounds check per primitive also tells the
	// mode and direction. While a window is open, it and not
	// buf_pos[curr_buff] holds the position; every general path closes it
	// first (close_window) and opens it again when done (open_window).
	const uint8 *rd_at = nullptr;
	const uint8 *rd_end = nullptr;
	uint8 *wr_at = nullptr;
	uint8 *wr_end = nullptr;

	void close_window();
	void open_window();

	// Reading a binary file through the buffers: true when the window
	// holds the next `len` bytes, which are then at `p` and count as read.
	// Otherwise nothing is touched, so the general path sees the stream as
	// it was. One test for every value of a large file.
	bool binary_bytes(size_t len, const uint8 *&p)
	{
		if(len <= (size_t)(rd_end - rd_at)) {
			p = rd_at;
			rd_at += len;
			return true;
		}
		return false;
	}

	// The same for unbuffered binary reading through zlib's read-ahead;
	// asked after the buffered directions.
	bool binary_ahead(size_t len, const uint8 *&p)
	{
		if(((unsigned)mode & xml) | (unsigned)saving | (unsigned)buffered) {
			return false;
		}
		if(len <= (size_t)(ahead_end - ahead_at)) {
			p = ahead_at;
			ahead_at += len;
			return true;
		}
		return false;
	}

	// True when unbuffered binary reading has the next `len` bytes in the
	// read-ahead.
	bool binary_ahead_holds(size_t len) const
	{
		return !(((unsigned)mode & xml) | (unsigned)saving | (unsigned)buffered)
			&& len <= (size_t)(ahead_end - ahead_at);
	}

	// Saving a binary file through the buffers: true when the current
	// buffer has room for `len` bytes, which are then to be written at `p`
	// and count as written. Otherwise nothing is touched and the general
	// path (which hands a full buffer to the background thread) runs.
	bool binary_room(size_t len, uint8 *&p)
	{
		if(len <= (size_t)(wr_end - wr_at)) {
			p = wr_at;
			wr_at += len;
			return true;
		}
		return false;
	}

	// Stores u little-endian at b.
	template<class U> static void store_little_endian(uint8 *b, U u)
	{
		if constexpr(std::endian::native == std::endian::little) {
			memcpy(b, &u, sizeof(U));
		}
		else {
			for(unsigned i = 0; i < sizeof(U); i++) {
				b[i] = (uint8)(u >> (8 * i));
			}
		}
	}

	// The unsigned number stored little-endian at b.
	template<class U> static U little_endian(const uint8 *b)
	{
		U u = 0;
		if constexpr(std::endian::native == std::endian::little) {
			memcpy(&u, b, sizeof(U));
		}
		else {
			for(unsigned i = 0; i < sizeof(U); i++) {
				u |= (U)b[i] << (8 * i);
			}
		}
		return u;
	}

	void rdwr_byte_general(sint8 &c);
	void rdwr_byte_general(uint8 &c);
	void rdwr_double_general(double &d);
	void rdwr_bool_general(bool &b);
	void rdwr_str_general(const char *&s);
	sint16 rd_obj_id_general();
	void wr_obj_id_general(sint16 id);
	void start_tag_xml(const char *tag);
	void end_tag_xml(const char *tag);
	size_t read_slow(void *buf, size_t len);
	size_t write_slow(const void *buf, size_t len);
	size_t write_slow_closed(const void *buf, size_t len);
	size_t read_direct(void *buf, size_t len);
	size_t write_direct(const void *buf, size_t len);
	size_t read_buffered(uint8 *buf, size_t len);
	void drop_read_ahead();
	// Makes the reads of the gzFile that the buffered reader's own inflate
	// answered without it, before the gzFile is read directly.
	void catch_up_gzip();

	// Background thread steps and the meetings of the caller's thread.
	static void *save_thread(void *ls);
	static void *load_thread(void *ls);
	int fill_buffer(uint32 i);
	int fill_bzip2(uint32 i, int &bse);
	void flush_buffer(uint32 i);
	uint32 loading_next_buffer();
	void loading_wait_for(size_t need);
	// One piece of the waits' work (set_wait_work); a work done is dropped.
	void wait_work_piece();
	void loading_finalize();
	uint32 saving_next_buffer();
	void saving_finalize();

	// XML helpers.
	int lsgetc();
	size_t read_exact(char *buf, size_t len);
	void xml_skip_past(char c);
	void unread(const uint8 *bytes, size_t len);
	void write_indent(int depth);
	void write_str(const char *s);
	void rdwr_xml_number(sint64 &value, const char *typ);
	// Reads a text element; keeps at most `limit` bytes, sets `cut` when the
	// stored text was longer. Returns false for the old "string" form.
	bool read_xml_text(std::string &text, size_t limit, bool &cut);
	void write_text(const char *s, size_t len);

	template<class T> void rdwr_number(T &v, const char *xml_tag)
	{
		typedef std::make_unsigned_t<T> U;
		const uint8 *p = nullptr;
		uint8 *q = nullptr;
		if(binary_bytes(sizeof(T), p)) {
			v = (T)little_endian<U>(p);
		}
		else if(binary_room(sizeof(T), q)) {
			store_little_endian(q, (U)v);
		}
		else if(binary_ahead(sizeof(T), p)) {
			v = (T)little_endian<U>(p);
		}
		else if(mode & xml) {
			sint64 x = 0;
			if(saving) {
				x = (std::make_signed_t<T>)v;
			}
			rdwr_xml_number(x, xml_tag);
			if(!saving) {
				// Keeps the low bits, so a signed form reads into unsigned.
				v = (T)(U)(uint64)x;
			}
		}
		else if(saving) {
			const U u = (U)v;
			uint8 b[sizeof(T)];
			for(unsigned i = 0; i < sizeof(T); i++) {
				b[i] = (uint8)(u >> (8 * i));
			}
			write(b, sizeof(T));
		}
		else {
			uint8 b[sizeof(T)];
			if(read(b, sizeof(T)) == sizeof(T)) {
				v = (T)little_endian<U>(b);
			}
		}
	}
};

#endif
