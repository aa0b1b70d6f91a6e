// The savegame stream's header line: version texts, opening for reading and
// writing, and the pakset name taken from its path.

#include "loadsave.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "../utils/log.h"
#include "../utils/numparse.h"
#include "loadsave_internal.h"

using namespace loadsave_detail;

namespace {

// The pakset name a header carries: the last component of `pak_path` (a
// trailing separator does not count), without its last character.
void derive_pak_name(const char *pak_path, char *out, size_t max_len)
{
	const size_t len = pak_path ? strlen(pak_path) : 0;
	size_t start = 0;
	// The loop stops one short of the end, so a trailing separator starts no new component. For
	// "a/pak128/" start becomes 2 and n 7, and dropping the last character leaves "pak128".
	for(size_t i = 0; i + 1 < len; i++) {
		const char c = pak_path[i];
		if(c == '/' || c == '\\' || c == ':') {
			start = i + 1;
		}
	}
	size_t n = len - start;
	// One character or none would leave an empty name once the last is dropped.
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


// ---------------------------------------------------------------------------
// version texts and headers

uint64 loadsave_t::int_version(const char *text, int * /*ignored*/, char *pak_buffer)
{
	// Cleared first, so that the early returns below leave an empty string and not old content.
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
	// "0.99.17" gives 99017 and "0.120.6" gives 120006. The result 0 is what rd_open() takes for
	// an unusable version.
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
				// Only eight bits are kept, as the callers store the branch in a uint8; 256
				// becomes 0.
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
		// The newline of a header line ends the name, and so does a byte above 127. With the
		// terminator up to 64 bytes are written, which the buffer must hold.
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
	// The version is in the low 32 bits and the branch starts at bit 32; callers take them apart
	// by a cast and a shift.
	return (uint64)v | ((uint64)branch << 32);
}


// Picks the decompressor by the first two bytes, then parses the header and leaves the stream
// behind it. error_code is 1 when the file can't be opened, 2 when the bzip2 header can't be read,
// 4 for a malformed header and 5 for an XML file of a newer version.
bool loadsave_t::rd_open(const char *filename_)
{
	// This must come before the resets: close() still needs the mode, saving flag and file name of
	// the previous stream to finish it.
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
		// With the flag set, close() would log a truncated file.
		short_read = false;
		close();
		return false;
	};

	FILE *fp = dr_fopen(filename_, "rb");
	if(fp == nullptr) {
		error_code = 1;
		return false;
	}
	setvbuf(fp, nullptr, _IOFBF, FILE_BUFFER_SIZE);
	char line[MAX_HEADER_LINE + 1];
	// A bzip2 file starts with "BZ", however short the file is.
	char probe[2];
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
		// From here single bytes are read up to the first control character, so nothing of the
		// content behind the header is consumed. The cast keeps bytes above 127 from counting as
		// negative and ending the line.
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
		// Equal counters tell read_direct() that libbz2 has nothing to catch up with.
		fd->bz_out = fd->bz_at = len;
	}
	else {
		// zlib's reader and the buffered reader's own inflate (which reads
		// with pread only) both read the file opened above, whatever the
		// name points at by now: each gets a descriptor of its own on it.
		// zlib reads from where its descriptor stands, and the probe moved
		// it.
		const int gz_desc = fcntl(fileno(fp), F_DUPFD_CLOEXEC, 0);
		fd->gz_file = gz_desc >= 0 ? fcntl(fileno(fp), F_DUPFD_CLOEXEC, 0) : -1;
		fclose(fp);
		if(gz_desc >= 0) {
			lseek(gz_desc, 0, SEEK_SET);
		}
		fd->gzfp = gz_desc >= 0 ? gzdopen(gz_desc, "rb") : nullptr;
		if(fd->gzfp == nullptr) {
			// A failed gzdopen leaves the descriptor with the caller; after success gzclose closes
			// it.
			if(gz_desc >= 0) {
				::close(gz_desc);
			}
			if(fd->gz_file >= 0) {
				::close(fd->gz_file);
				fd->gz_file = -1;
			}
			return false;
		}
		fd->gz_desc_read = gz_desc;
		// zlib accepts a buffer size only before the first read. gz_inflate_t relies on the same
		// constant to repeat zlib's fills.
		gzbuffer(fd->gzfp, GZ_READ_BUFFER_SIZE);
		drop_read_ahead();
		// zlib passes a file without gzip magic through unchanged, so uncompressed saves are read
		// here too. A failed read leaves an empty line, which is refused below with code 4.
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
			// An overlong name is cut to the buffer, but reading goes on to the closing quote to
			// keep the position right.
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


bool loadsave_t::wr_open(const char *filename_, int mode_, const char *pak_path, const char *version_text, unsigned file_mode)
{
	close();
	if(mode_ != binary && mode_ != xml && mode_ != zipped && mode_ != xml_zipped && mode_ != bzip2 && mode_ != xml_bzip2) {
		dbg->fatal("loadsave_t::wr_open()", "unknown mode %d", mode_);
	}
	mode = mode_;
	error_code = 0;
	short_read = false;
	pushback_len = 0;

	// The output stays pending until close() commits it; each failure below abandons it.
	const int desc = fd->out.open(filename_, file_mode);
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
		gzbuffer(fd->gzfp, FILE_BUFFER_SIZE);
	}
	else {
		fd->fp = fdopen(desc, "wb");
		if(fd->fp == nullptr) {
			::close(desc);
			fd->out.abandon();
			return false;
		}
		setvbuf(fd->fp, nullptr, _IOFBF, FILE_BUFFER_SIZE);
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
	// write_direct() accepts nothing without this flag, and close() commits only with it, so it is
	// set before the header is written.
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
		// Counts all but the name: prefix, version, "zip" or "-", and the newline. "0.99.17" takes
		// 7 + 3 + 1 = 11 bytes besides the prefix.
		const size_t fixed = HEADER_PREFIX_LEN + ver_len + (old ? 3 : 1) + 1;
		// The test keeps the unsigned subtraction from wrapping with a very long version text.
		const size_t room = fixed < MAX_HEADER_LINE ? MAX_HEADER_LINE - fixed : 0;
		derive_pak_name(pak_path, pak_name, room < sizeof(pak_name) - 1 ? room : sizeof(pak_name) - 1);
		write_str(HEADER_PREFIX);
		write_str(version_text);
		// int_version() switches at the same version, 102002, so both must change together.
		write_str(old ? "zip" : "-");
		write_str(pak_name);
		// The newline ends the line for gzgets, the bytewise bzip2 loop and the name copy in
		// int_version().
		write_str("\n");
		indent = 0;
	}
	filename = filename_;
	return true;
}
