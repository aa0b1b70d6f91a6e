#include "loadsave.h"

#include <bzlib.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <zlib.h>

#include "../kelsys.h"
#include "../kelversion.h"
#include "../utils/kelthread.h"
#include "../utils/log.h"
#include "../utils/numparse.h"

int loadsave_t::save_mode = loadsave_t::bzip2;
int loadsave_t::autosave_mode = loadsave_t::zipped;

// The open file. Only one of the three streams is in use, by the mode: the
// plain file for uncompressed saving (and under libbz2), zlib for gzip files
// and for reading every non-bzip2 file.
struct loadsave_t::file_handles_t
{
	FILE *fp = nullptr;
	gzFile gzfp = nullptr;
	BZFILE *bzfp = nullptr;
	int bse = BZ_RUN_OK;   // last libbz2 status
	bool at_end = false;   // zlib end of data, as seen by the background reader
	// Saving: the file actually written, renamed over the target by a clean
	// close.
	dr_file_replacer_t out;
};

namespace {

const char XML_DECL[] = "<?xml version=\"1.0\"?>";
const char HEADER_PREFIX[] = KEL_NAME " ";
const size_t HEADER_PREFIX_LEN = sizeof(HEADER_PREFIX) - 1;
const char CDATA_OPEN[] = "<![CDATA[";
const char CDATA_CLOSE[] = "]]>";
// A text containing "]]>" is stored as consecutive sections split between
// "]]" and ">"; the reader joins adjacent sections again.
const char CDATA_SPLIT[] = "]]]]><![CDATA[>";
// The longest line a reader takes as header, newline included.
const size_t MAX_HEADER_LINE = 79;

const char BLANKS[] = "                                                                ";  // 64
const int MAX_TEXT_INDENT = 64;

bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

// Where to cut a text that is longer than `limit` bytes: at most `limit`
// bytes, not inside a UTF-8 sequence (s[limit] must exist).
size_t utf8_cut(const char *s, size_t limit)
{
	size_t n = limit;
	for(int i = 0; i < 3 && n > 0 && ((uint8)s[n] & 0xC0) == 0x80; i++) {
		n--;
	}
	return n;
}

// The length a text is stored with: at most the limit of the 16-bit length
// field, cut at a character boundary.
size_t stored_length(const char *s, size_t len)
{
	if(len <= loadsave_t::MAX_TEXT_LEN) {
		return len;
	}
	const size_t n = utf8_cut(s, loadsave_t::MAX_TEXT_LEN);
	dbg->warning("loadsave_t::rdwr_str()", "text of %zu bytes cut to %zu bytes", len, n);
	return n;
}

// Decimal text of a value, locale-independent. Returns the length.
int format_number(char *out, sint64 value)
{
	char digits[24];
	int n = 0;
	uint64 u = value < 0 ? 0 - (uint64)value : (uint64)value;
	do {
		digits[n++] = (char)('0' + u % 10);
		u /= 10;
	} while(u != 0);
	int len = 0;
	if(value < 0) {
		out[len++] = '-';
	}
	while(n > 0) {
		out[len++] = digits[--n];
	}
	return len;
}

// The pakset name a header carries: the last component of `pak_path` (a
// trailing separator does not count), without its last character.
void derive_pak_name(const char *pak_path, char *out, size_t max_len)
{
	const size_t len = pak_path ? strlen(pak_path) : 0;
	size_t start = 0;
	for(size_t i = 0; i + 1 < len; i++) {
		const char c = pak_path[i];
		if(c == '/' || c == '\\' || c == ':') {
			start = i + 1;
		}
	}
	size_t n = len - start;
	if(n < 2) {
		dbg->fatal("loadsave_t::wr_open()", "pakset path \"%s\" names no pakset", pak_path ? pak_path : "(null)");
	}
	if(n > 63) {
		n = 63;
	}
	n--;
	if(n > max_len) {
		n = utf8_cut(pak_path + start, max_len);
	}
	memcpy(out, pak_path + start, n);
	out[n] = 0;
}

} // namespace


struct loadsave_t::buffer_sync_t
{
	kelthread_barrier_t barrier;
	pthread_mutex_t mutex;            // positions, lengths, libbz2 status, end flag
	pthread_mutex_t readdata_mutex;
	pthread_cond_t readdata_cond;
	int readdata_flag;                // 0 not given, 1 fill the next buffer, -1 stop
	pthread_t thread;
};


loadsave_t::loadsave_t() :
	error_code(0),
	mode(binary),
	saving(false),
	buffered(false),
	curr_buff(0),
	buf_pos{0, 0},
	buf_len{0, 0},
	ls_buf{nullptr, nullptr},
	version(0),
	branch_version(0),
	indent(0),
	pak_name{},
	fd(new file_handles_t),
	short_read(false),
	pushback{},
	pushback_len(0),
	sync(nullptr),
	loader_stopped(false)
{
}


loadsave_t::~loadsave_t()
{
	set_buffered(false);
	close();
	delete fd;
	if(error_code != 0) {
		dbg->error("loadsave_t()", "failed %s with error %i", saving ? "saving" : "reading", error_code);
	}
}


// ---------------------------------------------------------------------------
// version texts and headers

uint64 loadsave_t::int_version(const char *text, int * /*ignored*/, char *pak_buffer)
{
	if(pak_buffer) {
		pak_buffer[0] = 0;
	}
	if(text == nullptr) {
		return 0;
	}
	const uint32 major = parse_wrapping_u32(text);
	const char *dot = strchr(text, '.');
	if(dot == nullptr || dot[1] == 0) {
		return 0;
	}
	const uint32 minor = parse_wrapping_u32(dot + 1);
	const char *dot2 = strchr(dot + 1, '.');
	if(dot2 == nullptr || dot2[1] == 0) {
		return 0;
	}
	const uint32 patch = parse_wrapping_u32(dot2 + 1);
	uint32 v = major * 1000000u + minor * 1000u + patch;

	uint32 branch = 0;
	const char *p = dot2 + 1;
	if(v <= 102002) {
		// Old texts: "0.99.17zip" followed by the pakset name.
		while(is_digit(*p) || *p == '.') {
			p++;
		}
		if(strncmp(p, "bin", 3) == 0 || strncmp(p, "zip", 3) == 0) {
			p += 3;
		}
		else if(*p != 0) {
			if(pak_buffer) {
				strcpy(pak_buffer, "(broken)");
			}
			return 0;
		}
	}
	else {
		while(is_digit(*p)) {
			p++;
		}
		if(*p == '.') {
			p++;
			if(is_digit(*p)) {
				branch = parse_wrapping_u32(p) & 0xFF;
				while(is_digit(*p)) {
					p++;
				}
			}
		}
		if(*p == '-') {
			p++;
		}
	}

	if(pak_buffer && v >= 99008) {
		int n = 0;
		while(n < 63 && (uint8)p[n] >= 32 && (uint8)p[n] <= 127) {
			pak_buffer[n] = p[n];
			n++;
		}
		pak_buffer[n] = 0;
	}
	if(branch >= 14 && branch <= 17) {
		// Files of these branch versions are read as version 120006.
		v = 120006;
	}
	return (uint64)v | ((uint64)branch << 32);
}


bool loadsave_t::rd_open(const char *filename_)
{
	close();
	error_code = 0;
	mode = zipped;
	version = 0;
	branch_version = 0;
	saving = false;
	short_read = false;
	pushback_len = 0;
	pak_name[0] = 0;
	filename = filename_;
	// A refused header is reported by its error code alone.
	auto refuse = [this](int code) {
		error_code = code;
		short_read = false;
		close();
		return false;
	};

	FILE *fp = dr_fopen(filename_, "rb");
	if(fp == nullptr) {
		error_code = 1;
		return false;
	}
	char line[MAX_HEADER_LINE + 1];
	char probe[80];
	if(fread(probe, 1, sizeof(probe), fp) == sizeof(probe) && probe[0] == 'B' && probe[1] == 'Z') {
		mode = bzip2;
	}
	rewind(fp);

	if(mode == bzip2) {
		fd->fp = fp;
		fd->bzfp = BZ2_bzReadOpen(&fd->bse, fp, 0, 0, nullptr, 0);
		if(fd->bzfp == nullptr || fd->bse != BZ_OK) {
			if(fd->bzfp == nullptr) {
				fd->bse = BZ_IO_ERROR;
			}
			return refuse(2);
		}
		const int got = BZ2_bzRead(&fd->bse, fd->bzfp, line, 11);
		if(got != 11 || fd->bse != BZ_OK) {
			return refuse(2);
		}
		size_t len = 11;
		if((uint8)line[10] >= 32) {
			while(len < MAX_HEADER_LINE) {
				BZ2_bzRead(&fd->bse, fd->bzfp, line + len, 1);
				if(fd->bse != BZ_OK) {
					return refuse(2);
				}
				len++;
				if((uint8)line[len - 1] < 32) {
					break;
				}
			}
		}
		line[len] = 0;
	}
	else {
		fclose(fp);
		fd->gzfp = gzopen(filename_, "rb");
		if(fd->gzfp == nullptr) {
			return false;
		}
		if(gzgets(fd->gzfp, line, sizeof(line)) == nullptr) {
			line[0] = 0;
		}
	}

	if(strncmp(line, HEADER_PREFIX, HEADER_PREFIX_LEN) == 0) {
		const uint64 v = int_version(line + HEADER_PREFIX_LEN, nullptr, pak_name);
		version = (uint32)v;
		branch_version = (uint8)(v >> 32);
		if(version == 0) {
			return refuse(4);
		}
	}
	else if(strncmp(line, XML_DECL, sizeof(XML_DECL) - 1) == 0) {
		mode |= xml;
		// The root element: <Kelvadore version="..." pak="...">
		char buf[256];
		int c;
		do {
			c = lsgetc();
		} while(c >= 0 && c != '<');
		bool ok = c == '<' && read_exact(buf, HEADER_PREFIX_LEN) == HEADER_PREFIX_LEN
			&& memcmp(buf, HEADER_PREFIX, HEADER_PREFIX_LEN) == 0
			&& read_exact(buf, 9) == 9;   // version="
		if(ok) {
			size_t n = 0;
			while((c = lsgetc()) >= 0 && c != '"' && n < sizeof(buf) - 1) {
				buf[n++] = (char)c;
			}
			buf[n] = 0;
			ok = c == '"';
		}
		if(ok) {
			const uint64 v = int_version(buf, nullptr, nullptr);
			version = (uint32)v;
			branch_version = (uint8)(v >> 32);
			ok = version != 0 && read_exact(buf, 6) == 6;   //  pak="
		}
		if(ok) {
			size_t n = 0;
			while((c = lsgetc()) >= 0 && c != '"') {
				if(n < sizeof(pak_name) - 1) {
					pak_name[n++] = (char)c;
				}
			}
			pak_name[n] = 0;
			while(c >= 0 && c != '>') {
				c = lsgetc();
			}
			ok = c == '>';
		}
		if(!ok) {
			return refuse(4);
		}
		if(version > KEL_SAVEGAME_VER_NR) {
			return refuse(5);
		}
	}
	else {
		return refuse(4);
	}

	if(pak_name[0] == 0) {
		strcpy(pak_name, "(unknown)");
	}
	return true;
}


bool loadsave_t::wr_open(const char *filename_, int mode_, const char *pak_path, const char *version_text)
{
	close();
	if(mode_ != binary && mode_ != xml && mode_ != zipped && mode_ != xml_zipped && mode_ != bzip2 && mode_ != xml_bzip2) {
		dbg->fatal("loadsave_t::wr_open()", "unknown mode %d", mode_);
	}
	mode = mode_;
	error_code = 0;
	short_read = false;
	pushback_len = 0;

	const int desc = fd->out.open(filename_);
	if(desc < 0) {
		return false;
	}
	if(mode & zipped) {
		fd->gzfp = gzdopen(desc, "wb");
		if(fd->gzfp == nullptr) {
			::close(desc);
			fd->out.abandon();
			return false;
		}
	}
	else {
		fd->fp = fdopen(desc, "wb");
		if(fd->fp == nullptr) {
			::close(desc);
			fd->out.abandon();
			return false;
		}
		if(mode & bzip2) {
			fd->bzfp = BZ2_bzWriteOpen(&fd->bse, fd->fp, 9, 0, 30);
			if(fd->bzfp == nullptr || fd->bse != BZ_OK) {
				if(fd->bzfp) {
					BZ2_bzWriteClose(&fd->bse, fd->bzfp, 1, nullptr, nullptr);
					fd->bzfp = nullptr;
				}
				fclose(fd->fp);
				fd->fp = nullptr;
				fd->out.abandon();
				return false;
			}
		}
	}
	saving = true;

	const uint64 v = int_version(version_text, nullptr, nullptr);
	version = (uint32)v;
	branch_version = (uint8)(v >> 32);

	const size_t ver_len = strlen(version_text);
	if(mode & xml) {
		derive_pak_name(pak_path, pak_name, sizeof(pak_name) - 1);
		write_str(XML_DECL);
		write_str("\n<" KEL_NAME " version=\"");
		write_str(version_text);
		write_str("\" pak=\"");
		write_str(pak_name);
		write_str("\">\n");
		indent = 1;
	}
	else {
		// The whole header line must stay within what a reader takes.
		const bool old = version <= 102002;
		const size_t fixed = HEADER_PREFIX_LEN + ver_len + (old ? 3 : 1) + 1;
		const size_t room = fixed < MAX_HEADER_LINE ? MAX_HEADER_LINE - fixed : 0;
		derive_pak_name(pak_path, pak_name, room < sizeof(pak_name) - 1 ? room : sizeof(pak_name) - 1);
		write_str(HEADER_PREFIX);
		write_str(version_text);
		write_str(old ? "zip" : "-");
		write_str(pak_name);
		write_str("\n");
		indent = 0;
	}
	filename = filename_;
	return true;
}


const char *loadsave_t::close()
{
	set_buffered(false);
	const bool open = fd->gzfp || fd->bzfp || fd->fp;
	if(!open) {
		return nullptr;
	}
	bool failed = false;
	auto fail = [&](const char *text) {
		if(!failed) {
			failed = true;
			close_error = text;
		}
	};

	if(saving && (mode & xml) && (!(mode & bzip2) || fd->bse == BZ_OK)) {
		write_str("\n</" KEL_NAME ">\n");
	}

	if(fd->gzfp) {
		int err = Z_OK;
		const char *msg = gzerror(fd->gzfp, &err);
		if(err == Z_ERRNO) {
			fail(strerror(errno));
		}
		else if(err != Z_OK && err != Z_STREAM_END) {
			fail(msg);
		}
		const int r = gzclose(fd->gzfp);
		fd->gzfp = nullptr;
		// The last compressed block is written by gzclose; a full disk shows
		// only here.
		if(saving && r != Z_OK) {
			fail(r == Z_ERRNO ? strerror(errno) : zError(r));
		}
	}

	if(fd->bzfp) {
		if(saving) {
			if(fd->bse == BZ_OK) {
				// Readers never ask for this byte; it keeps the last real byte
				// away from the end of the compressed stream.
				char zero = 0;
				BZ2_bzWrite(&fd->bse, fd->bzfp, &zero, 1);
			}
			const int status = fd->bse;
			BZ2_bzWriteClose(&fd->bse, fd->bzfp, status == BZ_OK ? 0 : 1, nullptr, nullptr);
			if(status != BZ_OK || fd->bse != BZ_OK) {
				fail(status == BZ_IO_ERROR || fd->bse == BZ_IO_ERROR ? strerror(errno) : "bzip2 compression failed");
				// libbz2 keeps its stream when closing fails, and refuses to
				// abandon it while the file shows an error.
				clearerr(fd->fp);
				int ignored;
				BZ2_bzWriteClose(&ignored, fd->bzfp, 1, nullptr, nullptr);
			}
		}
		else {
			BZ2_bzReadClose(&fd->bse, fd->bzfp);
		}
		fd->bzfp = nullptr;
	}

	if(fd->fp) {
		if(ferror(fd->fp)) {
			fail(strerror(errno));
		}
		if(fclose(fd->fp) != 0 && saving) {
			fail(strerror(errno));
		}
		fd->fp = nullptr;
	}
	fd->bse = BZ_STREAM_END;

	if(saving) {
		if(failed) {
			fd->out.abandon();
		}
		else if(fd->out.commit() != 0) {
			fail(strerror(errno));
		}
	}
	else if(short_read) {
		dbg->error("loadsave_t::close()", "reading \"%s\" ended early: the file is truncated or corrupt", filename.c_str());
		fail("unexpected end of data");
	}
	pushback_len = 0;
	return failed ? close_error.c_str() : nullptr;
}


bool loadsave_t::is_eof()
{
	if(pushback_len > 0) {
		return false;
	}
	if(buffered) {
		pthread_mutex_lock(&sync->mutex);
		bool eof = buf_pos[0] >= buf_len[0] && buf_pos[1] >= buf_len[1];
		if(eof) {
			eof = (mode & bzip2) ? fd->bse != BZ_OK : fd->at_end;
		}
		pthread_mutex_unlock(&sync->mutex);
		return eof;
	}
	if(fd->bzfp) {
		return fd->bse != BZ_OK;
	}
	if(fd->gzfp) {
		return gzeof(fd->gzfp) != 0;
	}
	return true;
}


// ---------------------------------------------------------------------------
// the byte channel

size_t loadsave_t::read_direct(void *buf, size_t len)
{
	if(saving || len == 0) {
		return 0;
	}
	if(fd->bzfp) {
		if(fd->bse != BZ_OK || len > INT_MAX) {
			return 0;
		}
		BZ2_bzRead(&fd->bse, fd->bzfp, buf, (int)len);
		return fd->bse == BZ_OK ? len : 0;
	}
	if(fd->gzfp) {
		size_t done = 0;
		while(done < len) {
			const size_t chunk = len - done < (1u << 30) ? len - done : (1u << 30);
			const int got = gzread(fd->gzfp, static_cast<uint8 *>(buf) + done, (unsigned)chunk);
			if(got <= 0) {
				break;
			}
			done += (size_t)got;
		}
		return done;
	}
	return 0;
}


size_t loadsave_t::write_direct(const void *buf, size_t len)
{
	if(!saving || len == 0) {
		return 0;
	}
	if(fd->gzfp) {
		size_t done = 0;
		while(done < len) {
			const size_t chunk = len - done < (1u << 30) ? len - done : (1u << 30);
			const int put = gzwrite(fd->gzfp, static_cast<const uint8 *>(buf) + done, (unsigned)chunk);
			if(put <= 0) {
				break;
			}
			done += (size_t)put;
		}
		return done;
	}
	if(fd->bzfp) {
		if(fd->bse != BZ_OK || len > INT_MAX) {
			return 0;
		}
		BZ2_bzWrite(&fd->bse, fd->bzfp, const_cast<void *>(buf), (int)len);
		return fd->bse == BZ_OK ? len : 0;
	}
	if(fd->fp) {
		return fwrite(buf, 1, len, fd->fp);
	}
	return 0;
}


size_t loadsave_t::read_slow(void *buf, size_t len)
{
	uint8 *out = static_cast<uint8 *>(buf);
	size_t done = 0;
	while(pushback_len > 0 && done < len) {
		out[done++] = pushback[--pushback_len];
	}
	if(done < len) {
		done += buffered ? read_buffered(out + done, len - done) : read_direct(out + done, len - done);
	}
	if(done < len) {
		short_read = true;
	}
	return done;
}


size_t loadsave_t::write_slow(const void *buf, size_t len)
{
	if(!buffered) {
		return write_direct(buf, len);
	}
	if(!saving) {
		return 0;
	}
	const uint8 *in = static_cast<const uint8 *>(buf);
	const size_t total = len;
	while(true) {
		uint32 &pos = buf_pos[curr_buff];
		const size_t room = BUFFER_SIZE - pos;
		if(len <= room) {
			memcpy(ls_buf[curr_buff] + pos, in, len);
			pos += (uint32)len;
			return total;
		}
		memcpy(ls_buf[curr_buff] + pos, in, room);
		pos = BUFFER_SIZE;
		in += room;
		len -= room;
		// The background thread writes out the full buffer while we go on
		// with the other one, which it emptied before this meeting.
		saving_trigger_flush();
		curr_buff = 1 - curr_buff;
	}
}


size_t loadsave_t::read_buffered(uint8 *buf, size_t len)
{
	if(saving) {
		return 0;
	}
	if(len >= 2 * BUFFER_SIZE) {
		dbg->fatal("loadsave_t::read()", "Request for %d too long", (int)(len > INT_MAX ? INT_MAX : len));
	}
	uint32 &pos = buf_pos[curr_buff];
	const size_t have = buf_len[curr_buff] - pos;
	if(len <= have) {
		memcpy(buf, ls_buf[curr_buff] + pos, len);
		pos += (uint32)len;
		return len;
	}
	if(have > 0) {
		memcpy(buf, ls_buf[curr_buff] + pos, have);
		pos += (uint32)have;
	}
	loading_trigger_fill_buffer();
	curr_buff = 1 - curr_buff;
	const size_t rest = len - have;
	if(buf_len[curr_buff] == 0) {
		// The background reader found no more data and has ended.
		loader_stopped = true;
	}
	if(buf_len[curr_buff] < rest) {
		dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
	}
	memcpy(buf + have, ls_buf[curr_buff], rest);
	buf_pos[curr_buff] = (uint32)rest;
	return len;
}


// ---------------------------------------------------------------------------
// buffered mode

void loadsave_t::set_buffered(bool on)
{
	if(on == buffered) {
		return;
	}
	if(on) {
		if(!fd->gzfp && !fd->bzfp && !fd->fp) {
			return;
		}
		curr_buff = 0;
		for(int i = 0; i < 2; i++) {
			buf_pos[i] = 0;
			buf_len[i] = 0;
			ls_buf[i] = static_cast<uint8 *>(xmalloc(BUFFER_SIZE));
		}
		sync = new buffer_sync_t;
		if(kelthread_barrier_init(&sync->barrier, nullptr, 2) != 0
			|| pthread_mutex_init(&sync->mutex, nullptr) != 0
			|| pthread_mutex_init(&sync->readdata_mutex, nullptr) != 0
			|| pthread_cond_init(&sync->readdata_cond, nullptr) != 0) {
			dbg->fatal("loadsave_t::set_buffered()", "cannot set up the thread synchronisation");
		}
		sync->readdata_flag = 0;
		loader_stopped = false;
		fd->at_end = false;
		buffered = true;
		if(pthread_create(&sync->thread, nullptr, saving ? save_thread : load_thread, this) != 0) {
			dbg->fatal("loadsave_t::set_buffered()", "cannot start the background thread");
		}
	}
	else {
		if(saving) {
			saving_finalize();
		}
		else {
			loading_finalize();
		}
		pthread_join(sync->thread, nullptr);
		pthread_cond_destroy(&sync->readdata_cond);
		pthread_mutex_destroy(&sync->readdata_mutex);
		pthread_mutex_destroy(&sync->mutex);
		kelthread_barrier_destroy(&sync->barrier);
		delete sync;
		sync = nullptr;
		for(int i = 0; i < 2; i++) {
			guarded_free(ls_buf[i]);
			ls_buf[i] = nullptr;
			buf_pos[i] = 0;
			buf_len[i] = 0;
		}
		curr_buff = 0;
		buffered = false;
	}
}


void *loadsave_t::save_thread(void *p)
{
	loadsave_t *ls = static_cast<loadsave_t *>(p);
	kelthread_barrier_wait(&ls->sync->barrier);
	int i = 0;
	// Positions are written by the caller's thread before each meeting.
	while(ls->buf_pos[i] != 0) {
		ls->flush_buffer(i);
		i = 1 - i;
		kelthread_barrier_wait(&ls->sync->barrier);
	}
	return nullptr;
}


void *loadsave_t::load_thread(void *p)
{
	loadsave_t *ls = static_cast<loadsave_t *>(p);
	buffer_sync_t *s = ls->sync;
	int i = 1;   // the caller starts with the empty buffer 0
	while(true) {
		const int r = ls->fill_buffer(i);
		// Holding the mutex across the meeting means the caller can give
		// its instruction only once we wait for it.
		pthread_mutex_lock(&s->readdata_mutex);
		kelthread_barrier_wait(&s->barrier);
		while(s->readdata_flag == 0) {
			pthread_cond_wait(&s->readdata_cond, &s->readdata_mutex);
		}
		if(s->readdata_flag < 0) {
			pthread_mutex_unlock(&s->readdata_mutex);
			return nullptr;
		}
		if(r > 0) {
			s->readdata_flag = 0;
			pthread_mutex_unlock(&s->readdata_mutex);
			i = 1 - i;
			continue;
		}
		s->readdata_flag = -1;
		pthread_mutex_unlock(&s->readdata_mutex);
		return nullptr;
	}
}


int loadsave_t::fill_buffer(int i)
{
	int r = 0;
	int bse = fd->bse;   // only this thread changes it while buffered
	bool at_end = false;
	if(fd->bzfp) {
		if(bse == BZ_OK) {
			r = BZ2_bzRead(&bse, fd->bzfp, ls_buf[i], (int)BUFFER_SIZE);
			if(bse != BZ_OK && bse != BZ_STREAM_END) {
				r = -1;
			}
		}
		else if(bse != BZ_STREAM_END) {
			r = -1;
		}
	}
	else if(fd->gzfp) {
		r = gzread(fd->gzfp, ls_buf[i], BUFFER_SIZE);
		at_end = gzeof(fd->gzfp) != 0;
	}
	pthread_mutex_lock(&sync->mutex);
	fd->bse = bse;
	fd->at_end = at_end;
	buf_pos[i] = 0;
	buf_len[i] = r > 0 ? (uint32)r : 0;
	pthread_mutex_unlock(&sync->mutex);
	return r;
}


void loadsave_t::flush_buffer(int i)
{
	const uint32 len = buf_pos[i];
	int bse = fd->bse;
	if(fd->gzfp) {
		gzwrite(fd->gzfp, ls_buf[i], len);
	}
	else if(fd->bzfp) {
		if(bse == BZ_OK) {
			BZ2_bzWrite(&bse, fd->bzfp, ls_buf[i], (int)len);
		}
	}
	else if(fd->fp) {
		fwrite(ls_buf[i], 1, len, fd->fp);
	}
	pthread_mutex_lock(&sync->mutex);
	fd->bse = bse;
	buf_pos[i] = 0;
	pthread_mutex_unlock(&sync->mutex);
}


void loadsave_t::loading_trigger_fill_buffer()
{
	if(loader_stopped) {
		dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
	}
	kelthread_barrier_wait(&sync->barrier);
	pthread_mutex_lock(&sync->readdata_mutex);
	if(sync->readdata_flag < 0) {
		pthread_mutex_unlock(&sync->readdata_mutex);
		loader_stopped = true;
		dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
	}
	sync->readdata_flag = 1;
	pthread_cond_broadcast(&sync->readdata_cond);
	pthread_mutex_unlock(&sync->readdata_mutex);
}


void loadsave_t::loading_finalize()
{
	if(loader_stopped) {
		return;
	}
	kelthread_barrier_wait(&sync->barrier);
	pthread_mutex_lock(&sync->readdata_mutex);
	sync->readdata_flag = -1;
	pthread_cond_broadcast(&sync->readdata_cond);
	pthread_mutex_unlock(&sync->readdata_mutex);
}


void loadsave_t::saving_trigger_flush()
{
	kelthread_barrier_wait(&sync->barrier);
}


void loadsave_t::saving_finalize()
{
	if(buf_pos[curr_buff] > 0) {
		// First meeting: the current buffer is written; second: the thread
		// finds the other one empty and ends.
		kelthread_barrier_wait(&sync->barrier);
	}
	kelthread_barrier_wait(&sync->barrier);
}


// ---------------------------------------------------------------------------
// XML helpers

int loadsave_t::lsgetc()
{
	uint8 c;
	return read(&c, 1) == 1 ? c : -1;
}


size_t loadsave_t::read_exact(char *buf, size_t len)
{
	const size_t got = read(buf, len);
	buf[got] = 0;
	return got;
}


void loadsave_t::xml_skip_past(char c)
{
	int ch;
	do {
		ch = lsgetc();
		if(ch < 0) {
			dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
		}
	} while(ch != c);
}


void loadsave_t::unread(const uint8 *bytes, size_t len)
{
	// Delivered in their original order: the last byte goes in first.
	for(size_t i = len; i > 0 && pushback_len < sizeof(pushback); i--) {
		pushback[pushback_len++] = bytes[i - 1];
	}
}


void loadsave_t::write_indent(int depth)
{
	while(depth > 0) {
		const int n = depth < MAX_TEXT_INDENT ? depth : MAX_TEXT_INDENT;
		write(BLANKS, (size_t)n);
		depth -= n;
	}
}


void loadsave_t::write_str(const char *s)
{
	write(s, strlen(s));
}


void loadsave_t::rdwr_xml_number(sint64 &value, const char *typ)
{
	const size_t tag_len = strlen(typ);
	if(tag_len > 250) {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "element name \"%s\" too long", typ);
	}
	if(saving) {
		write_indent(indent);
		char line[300];
		size_t n = 0;
		line[n++] = '<';
		memcpy(line + n, typ, tag_len);
		n += tag_len;
		line[n++] = '>';
		n += (size_t)format_number(line + n, value);
		line[n++] = '<';
		line[n++] = '/';
		memcpy(line + n, typ, tag_len);
		n += tag_len;
		line[n++] = '>';
		line[n++] = '\n';
		write(line, n);
		return;
	}

	char buffer[256];
	xml_skip_past('<');
	read_exact(buffer, tag_len);
	if(strcmp(buffer, typ) != 0) {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "expected \"<%s>\", got \"<%s>\"", typ, buffer);
	}
	xml_skip_past('>');

	uint64 v = 0;   // unsigned, so that overlong digit runs wrap instead of overflowing
	bool negative = false;
	if(!is_eof()) {
		while(true) {
			const int c = lsgetc();
			if(c < 0 || c == '<') {
				break;
			}
			if(is_digit(c)) {
				v = v * 10 + (uint64)(c - '0');
			}
			else if(v == 0 && c == '-') {
				negative = true;
			}
			else if(v == 0 && c == '+') {
				negative = false;
			}
			else if(c == ' ') {
				xml_skip_past('<');
				break;
			}
			else {
				dbg->fatal("loadsave_t::rdwr_xml_number()", "type %s, found %c in number!", typ, c);
			}
		}
	}
	if(lsgetc() != '/') {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "missing '/' (not closing tag)");
	}
	read_exact(buffer, tag_len);
	if(strcmp(buffer, typ) != 0) {
		dbg->fatal("loadsave_t::rdwr_xml_number()", "expected \"</%s>\", got \"</%s>\"", typ, buffer);
	}
	xml_skip_past('>');
	value = (sint64)(negative ? 0 - v : v);
}


void loadsave_t::write_text(const char *s, size_t len)
{
	if(mode & xml) {
		write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
		write(CDATA_OPEN, sizeof(CDATA_OPEN) - 1);
		size_t start = 0;
		for(size_t i = 0; i + 2 < len; i++) {
			if(s[i] == ']' && s[i + 1] == ']' && s[i + 2] == '>') {
				write(s + start, i - start);
				write(CDATA_SPLIT, sizeof(CDATA_SPLIT) - 1);
				start = i + 3;
				i += 2;
			}
		}
		write(s + start, len - start);
		write(CDATA_CLOSE, sizeof(CDATA_CLOSE) - 1);
		write("\n", 1);
	}
	else {
		uint16 l = (uint16)len;
		rdwr_short(l);
		write(s, len);
	}
}


bool loadsave_t::read_xml_text(std::string &text, size_t limit, bool &cut)
{
	text.clear();
	cut = false;
	auto emit = [&](char c) {
		if(text.size() < limit) {
			text += c;
		}
		else {
			cut = true;
		}
	};

	char buf[16];
	xml_skip_past('<');
	read_exact(buf, 7);
	if(strcmp(buf, "![CDATA") == 0 && lsgetc() == '[') {
		while(true) {
			// One section: everything up to the first "]]>".
			int brackets = 0;
			while(true) {
				const int c = lsgetc();
				if(c < 0) {
					dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
				}
				if(c == ']') {
					brackets++;
				}
				else if(c == '>' && brackets >= 2) {
					for(int i = 2; i < brackets; i++) {
						emit(']');
					}
					break;
				}
				else {
					for(int i = 0; i < brackets; i++) {
						emit(']');
					}
					brackets = 0;
					emit((char)c);
				}
			}
			// A section that follows at once continues the text.
			uint8 ahead[sizeof(CDATA_OPEN)];
			size_t n = 0;
			int c = lsgetc();
			if(c != '<') {
				// Normally the line end; the next element reader skips to
				// its "<" anyway.
				break;
			}
			ahead[n++] = '<';
			bool more = true;
			for(size_t k = 1; k < sizeof(CDATA_OPEN) - 1; k++) {
				c = lsgetc();
				if(c < 0) {
					more = false;
					break;
				}
				ahead[n++] = (uint8)c;
				if(c != CDATA_OPEN[k]) {
					more = false;
					break;
				}
			}
			if(!more) {
				unread(ahead, n);
				break;
			}
		}
		return true;
	}
	if(strcmp(buf, "string>") == 0) {
		// Older form: the text runs up to "</string", then ">".
		static const char END[] = "</string";
		size_t match = 0;
		while(true) {
			const int c = lsgetc();
			if(c < 0) {
				dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
			}
			if(c == END[match]) {
				if(++match == sizeof(END) - 1) {
					break;
				}
				continue;
			}
			for(size_t i = 0; i < match; i++) {
				emit(END[i]);
			}
			match = 0;
			if(c == END[0]) {
				match = 1;
			}
			else {
				emit((char)c);
			}
		}
		xml_skip_past('>');
		return false;
	}
	dbg->fatal("loadsave_t::rdwr_str()", "expected str \"<![CDATA[\", got \"%s\"", buf);
}


// ---------------------------------------------------------------------------
// primitives

void loadsave_t::rdwr_byte(sint8 &c)
{
	// A variable being read may be uninitialised: only look at it when saving.
	uint8 u = saving ? (uint8)c : 0;
	rdwr_byte(u);
	if(!saving) {
		c = (sint8)u;
	}
}


void loadsave_t::rdwr_byte(uint8 &c)
{
	if(mode & xml) {
		rdwr_number(c, "i8");
	}
	else if(saving) {
		write(&c, 1);
	}
	else if(read(&c, 1) != 1) {
		c = 255;
	}
}


void loadsave_t::rdwr_double(double &d)
{
	if(mode & xml) {
		sint64 x = 0;
		if(saving) {
			const double t = std::trunc(d * 1000.0 + 0.5);
			if(t != t) {
				x = 0;
			}
			else if(t >= 9.2e18) {
				x = INT64_MAX;
			}
			else if(t <= -9.2e18) {
				x = INT64_MIN;
			}
			else {
				x = (sint64)t;
			}
		}
		rdwr_xml_number(x, "d1000");
		if(!saving) {
			d = ((double)x + 0.000001) / 1000.0;
		}
	}
	else if(saving) {
		uint64 bits;
		memcpy(&bits, &d, sizeof(bits));
		uint8 b[8];
		for(int i = 0; i < 8; i++) {
			b[i] = (uint8)(bits >> (8 * i));
		}
		write(b, 8);
	}
	else {
		uint8 b[8];
		if(read(b, 8) == 8) {
			uint64 bits = 0;
			for(int i = 0; i < 8; i++) {
				bits |= (uint64)b[i] << (8 * i);
			}
			memcpy(&d, &bits, sizeof(d));
		}
	}
}


void loadsave_t::rdwr_bool(bool &b)
{
	if(mode & xml) {
		if(saving) {
			write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
			write_str(b ? "<bool>true</bool>\n" : "<bool>false</bool>\n");
		}
		else {
			char buf[8];
			xml_skip_past('<');
			read_exact(buf, 5);
			if(strcmp(buf, "bool>") != 0) {
				dbg->fatal("loadsave_t::rdwr_bool()", "expected \"<bool>\", got \"<%s\"", buf);
			}
			read_exact(buf, 4);
			b = strcmp(buf, "true") == 0;
			xml_skip_past('<');
			read_exact(buf, 6);
			if(strcmp(buf, "/bool>") != 0) {
				dbg->fatal("loadsave_t::rdwr_bool()", "expected \"</bool>\", got \"<%s\"", buf);
			}
		}
	}
	else if(saving) {
		const char c = b ? '1' : '0';
		write(&c, 1);
	}
	else {
		char c = 0;
		b = read(&c, 1) == 1 && c == '1';
	}
}


void loadsave_t::rdwr_str(const char *&s)
{
	if(saving) {
		const size_t len = s ? strlen(s) : 0;
		write_text(s ? s : "", stored_length(s, len));
		return;
	}
	if(mode & xml) {
		// One byte more than is kept, to see whether the cut splits a character.
		std::string text;
		bool cut;
		read_xml_text(text, MAX_TEXT_LEN + 1, cut);
		size_t len = text.size();
		if(len > MAX_TEXT_LEN) {
			len = utf8_cut(text.data(), MAX_TEXT_LEN);
			dbg->warning("loadsave_t::rdwr_str()", "text longer than %u bytes cut to %zu bytes", (unsigned)MAX_TEXT_LEN, len);
		}
		guarded_free(const_cast<char *>(s));
		s = nullptr;
		if(len > 0) {
			char *copy = static_cast<char *>(xmalloc(len + 1));
			memcpy(copy, text.data(), len);
			copy[len] = 0;
			s = copy;
		}
		return;
	}
	sint16 len = 0;
	rdwr_short(len);
	guarded_free(const_cast<char *>(s));
	s = nullptr;
	if(len > 0) {
		char *copy = static_cast<char *>(xmalloc((size_t)len + 1));
		const size_t got = read(copy, (size_t)len);
		copy[got] = 0;
		s = copy;
	}
}


void loadsave_t::rdwr_str(char *buffer, size_t size)
{
	if(saving) {
		const size_t len = size > 0 ? strnlen(buffer, size) : 0;
		write_text(size > 0 ? buffer : "", stored_length(buffer, len));
		return;
	}
	if(mode & xml) {
		std::string text;
		bool cut;
		const bool cdata = read_xml_text(text, size > 0 ? size - 1 : 0, cut);
		if(cut && cdata) {
			dbg->fatal("loadsave_t::rdwr_str()", "string too long (exceeded %i characters)", (int)(size > INT_MAX ? INT_MAX : size));
		}
		if(size > 0) {
			memcpy(buffer, text.data(), text.size());
			buffer[text.size()] = 0;
		}
		return;
	}
	uint16 len = 0;
	rdwr_short(len);
	if(len >= size) {
		dbg->fatal("loadsave_t::rdwr_str()", "string longer (%i) than allowed size (%i)", (int)len, (int)(size > INT_MAX ? INT_MAX : size));
	}
	const size_t got = read(buffer, len);
	buffer[got] = 0;
}


void loadsave_t::start_tag(const char *tag)
{
	if(!(mode & xml)) {
		return;
	}
	if(saving) {
		write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
		write("<", 1);
		write_str(tag);
		write(">\n", 2);
		indent++;
		return;
	}
	const size_t len = strlen(tag);
	if(len > 254) {
		dbg->fatal("loadsave_t::start_tag()", "tag name \"%s\" too long", tag);
	}
	char buf[256];
	xml_skip_past('<');
	read_exact(buf, len);
	if(strcmp(buf, tag) != 0) {
		dbg->fatal("loadsave_t::start_tag()", "expected \"%s\", got \"%s\"", tag, buf);
	}
	xml_skip_past('>');
}


void loadsave_t::end_tag(const char *tag)
{
	if(!(mode & xml)) {
		return;
	}
	if(saving) {
		indent--;
		write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
		write("</", 2);
		write_str(tag);
		write(">\n", 2);
		return;
	}
	const size_t len = strlen(tag);
	if(len > 254) {
		dbg->fatal("loadsave_t::end_tag()", "tag name \"%s\" too long", tag);
	}
	char buf[256];
	xml_skip_past('<');
	read_exact(buf, len + 1);
	if(buf[0] != '/' || strcmp(buf + 1, tag) != 0) {
		dbg->fatal("loadsave_t::end_tag()", "expected \"/%s\", got \"%s\"", tag, buf);
	}
	xml_skip_past('>');
}


void loadsave_t::wr_obj_id(sint16 id)
{
	if(!saving) {
		dbg->fatal("loadsave_t::wr_obj_id()", "must be only called during saving!");
	}
	if(mode & xml) {
		sint64 v = id;
		rdwr_xml_number(v, "id");
	}
	else {
		const uint8 c = (uint8)id;
		write(&c, 1);
	}
}


sint16 loadsave_t::rd_obj_id()
{
	if(saving) {
		dbg->fatal("loadsave_t::rd_obj_id()", "must be only called during reading!");
	}
	if(mode & xml) {
		sint64 v = 0;
		rdwr_xml_number(v, "id");
		return (sint16)v;
	}
	uint8 c = 255;
	read(&c, 1);
	return (sint8)c;
}


void loadsave_t::wr_obj_id(const char *name)
{
	if(!saving) {
		return;
	}
	if(mode & xml) {
		write_str("<id=\"");
		write_str(name);
		write_str("\">\n");
	}
	else {
		write_str(name);
		write("\n", 1);
	}
}


void loadsave_t::rd_obj_id(char *buffer, int size)
{
	if(saving || size <= 0) {
		return;
	}
	if(mode & xml) {
		char buf[8];
		xml_skip_past('<');
		read_exact(buf, 4);
		if(strcmp(buf, "id=\"") != 0) {
			dbg->fatal("loadsave_t::rd_obj_id()", "expected id str \"<id=\"\", got \"%s\"", buf);
		}
		int n = 0;
		int c;
		while((c = lsgetc()) >= 0 && c != '"') {
			if(n < size - 1) {
				buffer[n++] = (char)c;
			}
		}
		buffer[n] = 0;
		// The writer closes the marker with ">", an older form with "/>".
		c = lsgetc();
		if(c == '/') {
			c = lsgetc();
		}
		if(c != '>') {
			dbg->fatal("loadsave_t::rd_obj_id()", "id tag not properly closed!");
		}
		return;
	}
	int n = 0;
	while(n < size) {
		char c;
		if(read(&c, 1) != 1) {
			break;
		}
		buffer[n++] = c;
		if(c == '\n') {
			break;
		}
	}
	// The last byte read (normally the newline) becomes the terminator.
	buffer[n > 0 ? n - 1 : 0] = 0;
}
