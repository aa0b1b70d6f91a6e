// The savegame stream's file access: direct reads and writes through the
// plain, gzip or bzip2 file, end of file and closing with its errors.

#include "loadsave.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include "../utils/log.h"
#include "loadsave_internal.h"

namespace {

// zlib puts the name it opened a file by before its messages, and a file it
// reads through a descriptor (`desc`) it calls "<fd:N>": such a message is
// worded for `name` instead, as it reads when zlib opens the file by name.
std::string named_gzip_message(const char *msg, int desc, const std::string &name)
{
	std::string text = msg;
	if(desc >= 0) {
		char prefix[32];
		const int n = snprintf(prefix, sizeof(prefix), "<fd:%d>: ", desc);
		if(n > 0 && text.compare(0, (size_t)n, prefix) == 0) {
			text = name + ": " + text.substr((size_t)n);
		}
	}
	return text;
}

} // namespace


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
			fail(named_gzip_message(msg, fd->gz_desc_read, filename).c_str());
		}
		const int r = gzclose(fd->gzfp);
		fd->gzfp = nullptr;
		fd->gz_desc_read = -1;
		if(fd->gz_file >= 0) {
			::close(fd->gz_file);
			fd->gz_file = -1;
		}
		fd->gz_replay = 0;
		drop_read_ahead();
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
	fd->bz_out = fd->bz_at = 0;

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
		close_window();
		pthread_mutex_lock(&sync->mutex);
		// No unread byte in the current buffer nor in those handed over (a
		// buffer given back counts none; one being filled shows its bytes
		// once they are in).
		bool eof = sync->filled[curr_buff] <= buf_pos[curr_buff];
		for(uint32 i = 0; i < QUEUE_BUFFERS; i++) {
			eof = eof && (i == curr_buff || sync->filled[i] == 0);
		}
		if(eof) {
			eof = (mode & bzip2) ? fd->bse != BZ_OK : fd->at_end;
		}
		pthread_mutex_unlock(&sync->mutex);
		open_window();
		return eof;
	}
	if(fd->bzfp) {
		return fd->bse != BZ_OK;
	}
	if(fd->gzfp) {
		if(ahead_at < ahead_end) {
			return false;
		}
		catch_up_gzip();
		return fd->ahead_used ? fd->past_end : gzeof(fd->gzfp) != 0;
	}
	return true;
}


// ---------------------------------------------------------------------------
// the byte channel

void loadsave_t::catch_up_gzip()
{
	// The buffered reader's own inflate answered reads that gzread has not
	// made: it makes them now, before the gzFile is used unbuffered.
	if(fd->gz_replay > 0) {
		fd->gz_catch_up(fd->gz_replay, loadsave_detail::FILL_PIECE, false);
		fd->gz_replay = 0;
	}
}


void loadsave_t::drop_read_ahead()
{
	ahead_at = ahead_end = nullptr;
	fd->ahead_used = fd->past_end = false;
}


size_t loadsave_t::read_direct(void *buf, size_t len)
{
	if(saving || len == 0) {
		return 0;
	}
	if(fd->bzfp) {
		if(fd->bse != BZ_OK || len > INT_MAX) {
			return 0;
		}
		// After the blocks were read on several threads, libbz2 first
		// catches up with what they handed on.
		if(fd->bz_at > fd->bz_out) {
			std::vector<uint8> scratch(BUFFER_SIZE);
			if(!fd->bz_catch_up(fd->bse, scratch.data(), BUFFER_SIZE)) {
				return 0;
			}
		}
		BZ2_bzRead(&fd->bse, fd->bzfp, buf, (int)len);
		if(fd->bse != BZ_OK) {
			return 0;
		}
		fd->bz_out += len;
		fd->bz_at += len;
		return len;
	}
	if(fd->gzfp) {
		catch_up_gzip();
		uint8 *out = static_cast<uint8 *>(buf);
		size_t done = 0;
		while(done < len) {
			const size_t have = (size_t)(ahead_end - ahead_at);
			if(have > 0) {
				const size_t n = len - done < have ? len - done : have;
				memcpy(out + done, ahead_at, n);
				ahead_at += n;
				done += n;
				continue;
			}
			fd->ahead_used = true;
			const size_t want = len - done;
			if(want >= file_handles_t::READ_AHEAD) {
				// Large requests go straight into the caller's memory.
				const size_t chunk = want < (1u << 30) ? want : (1u << 30);
				const int got = gzread(fd->gzfp, out + done, (unsigned)chunk);
				if(got <= 0) {
					break;
				}
				done += (size_t)got;
				continue;
			}
			const int got = gzread(fd->gzfp, fd->ahead, file_handles_t::READ_AHEAD);
			if(got <= 0) {
				ahead_at = ahead_end = nullptr;
				break;
			}
			ahead_at = fd->ahead;
			ahead_end = fd->ahead + got;
		}
		if(done < len) {
			fd->past_end = true;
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
