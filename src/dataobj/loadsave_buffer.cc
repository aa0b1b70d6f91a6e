// The savegame stream's buffering: the background thread that fills or
// flushes a queue of buffers while the game reads or writes them.

#include "loadsave.h"

#include <climits>
#include <cstdio>
#include <mutex>

#include "../utils/log.h"
#include "environment.h"
#include "loadsave_internal.h"

namespace {

// The buffers of the last stream closed, kept for the process's next one:
// a fresh block's pages are cleared by the system at their first write
// (huge pages slowly on some machines), a kept block's are not. At most one
// block is kept, and a stream that has it owns it alone until it closes.
struct kept_buffers_t
{
	std::mutex lock;
	uint8 *block = nullptr;
	size_t size = 0;
};

kept_buffers_t kept;


uint8 *take_buffers(size_t want, size_t &size)
{
	{
		std::lock_guard<std::mutex> guard(kept.lock);
		if(kept.block && kept.size >= want) {
			uint8 *const block = kept.block;
			size = kept.size;
			kept.block = nullptr;
			kept.size = 0;
			return block;
		}
	}
	size = want;
	return static_cast<uint8 *>(xmalloc_huge(want));
}


void give_back_buffers(uint8 *block, size_t size)
{
	// The larger block stays: it serves every stream the smaller would.
	uint8 *drop = block;
	{
		std::lock_guard<std::mutex> guard(kept.lock);
		if(size > kept.size) {
			drop = kept.block;
			kept.block = block;
			kept.size = size;
		}
	}
	guarded_free(drop);
}

} // namespace


size_t loadsave_t::kept_buffers_size()
{
	std::lock_guard<std::mutex> guard(kept.lock);
	return kept.block ? kept.size : 0;
}


void loadsave_t::close_window()
{
	if(rd_at) {
		buf_pos[curr_buff] = (uint32)(rd_at - ls_buf[curr_buff]);
	}
	if(wr_at) {
		buf_pos[curr_buff] = (uint32)(wr_at - ls_buf[curr_buff]);
	}
	rd_at = rd_end = nullptr;
	wr_at = wr_end = nullptr;
}


void loadsave_t::open_window()
{
	if(!buffered || (mode & xml) || pushback_len > 0) {
		return;
	}
	uint8 *b = ls_buf[curr_buff];
	if(saving) {
		wr_at = b + buf_pos[curr_buff];
		wr_end = b + BUFFER_SIZE;
	}
	else {
		rd_at = b + buf_pos[curr_buff];
		rd_end = b + buf_len[curr_buff];
	}
}


size_t loadsave_t::read_slow(void *buf, size_t len)
{
	// The general path works on buf_pos; the window opens again after it.
	struct window_guard_t
	{
		loadsave_t *ls;
		explicit window_guard_t(loadsave_t *l) : ls(l) { ls->close_window(); }
		~window_guard_t() { ls->open_window(); }
	} guard(this);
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
	close_window();
	const size_t done = write_slow_closed(buf, len);
	open_window();
	return done;
}


size_t loadsave_t::write_slow_closed(const void *buf, size_t len)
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
		// with an empty one.
		curr_buff = saving_next_buffer();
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
	if(len > buf_len[curr_buff] - pos && !rd_complete) {
		// The background thread is still filling this buffer.
		loading_wait_for(pos + len);
	}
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
	curr_buff = loading_next_buffer();
	const size_t rest = len - have;
	if(buf_len[curr_buff] < rest && !rd_complete) {
		loading_wait_for(rest);
	}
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
	close_window();
	if(on) {
		if(!fd->gzfp && !fd->bzfp && !fd->fp) {
			return;
		}
		if(!saving && fd->gzfp) {
			catch_up_gzip();
		}
		// Running ahead pays where (de)compression is slower than the
		// caller's work some of the time; an uncompressed file is copied
		// faster than the caller uses it, so there two buffers do, and no
		// more memory is touched.
		const bool compressed = saving ? (mode & (zipped | bzip2)) != 0 : fd->bzfp != nullptr || (fd->gzfp && !gzdirect(fd->gzfp));
		const uint32 depth = compressed ? QUEUE_BUFFERS : 2;
		curr_buff = 0;
		// The buffers are one block, on huge pages where the system offers
		// them (every small page would cost a fault at its first write, most
		// of them on the background thread), kept for the next stream.
		size_t block_size = 0;
		uint8 *const block = take_buffers((size_t)depth * BUFFER_SIZE, block_size);
		for(uint32 i = 0; i < QUEUE_BUFFERS; i++) {
			buf_pos[i] = 0;
			buf_len[i] = 0;
			ls_buf[i] = i < depth ? block + (size_t)i * BUFFER_SIZE : nullptr;
		}
		if(!saving && ahead_at < ahead_end) {
			// What the unbuffered reads had fetched ahead comes first: the
			// reader starts on it in buffer 0.
			buf_len[0] = (uint32)(ahead_end - ahead_at);
			memcpy(ls_buf[0], ahead_at, buf_len[0]);
		}
		drop_read_ahead();
		sync = new buffer_sync_t;
		sync->block_size = block_size;
		sync->filled[0] = buf_len[0];
		sync->complete[0] = true;
		rd_complete = true;
		if(pthread_mutex_init(&sync->mutex, nullptr) != 0
			|| pthread_cond_init(&sync->handed, nullptr) != 0
			|| pthread_cond_init(&sync->given_back, nullptr) != 0) {
			dbg->fatal("loadsave_t::set_buffered()", "cannot set up the thread synchronisation");
		}
		// The caller's thread starts with buffer 0 (reading: empty, or the
		// bytes fetched ahead); the others are spare, buffer 1 on top.
		for(uint32 i = depth - 1; i >= 1; i--) {
			sync->spare[sync->spare_count++] = i;
		}
		loader_stopped = false;
		fd->at_end = false;
		// A bzip2 file is read block by block on several threads when the
		// game may use more than one (the background thread tries it): one
		// less than the game's threads, so the blocks leave the caller's
		// thread, which builds the world meanwhile, a core of its own.
		fd->blocks_threads = !saving && fd->bzfp && fd->bse == BZ_OK && env_t::num_threads >= 2 ? env_t::num_threads - 1u : 0;
		// A gzip file whose gzFile has met no error nor its end is inflated
		// by the stream itself from where the gzFile stands.
		int gz_err = Z_OK;
		fd->gz_own_try = !saving && gzip_own_inflate && fd->gzfp && fd->gz_file >= 0 && !gzdirect(fd->gzfp) && !gzeof(fd->gzfp)
			&& (gzerror(fd->gzfp, &gz_err), gz_err == Z_OK) && gztell(fd->gzfp) >= 0;
		fd->gz_start = fd->gz_own_try ? (uint64)gztell(fd->gzfp) : 0;
		fd->gz_ahead = fd->gz_own_try ? fd->gzfp->have : 0;
		buffered = true;
		if(pthread_create(&sync->thread, nullptr, saving ? save_thread : load_thread, this) != 0) {
			dbg->fatal("loadsave_t::set_buffered()", "cannot start the background thread");
		}
		open_window();
	}
	else {
		if(saving) {
			saving_finalize();
		}
		else {
			loading_finalize();
		}
		pthread_join(sync->thread, nullptr);
		delete fd->blocks;
		fd->blocks = nullptr;
		fd->blocks_threads = 0;
		if(fd->gz_own) {
			// The gzFile makes the reads answered without it only if it is
			// read again.
			fd->gz_replay = fd->gz_own->answered_calls();
			delete fd->gz_own;
			fd->gz_own = nullptr;
		}
		fd->gz_own_try = false;
		pthread_cond_destroy(&sync->given_back);
		pthread_cond_destroy(&sync->handed);
		pthread_mutex_destroy(&sync->mutex);
		// The block starts with buffer 0; the thread has ended, so nothing
		// touches it until the next stream takes it.
		give_back_buffers(ls_buf[0], sync->block_size);
		delete sync;
		sync = nullptr;
		for(uint32 i = 0; i < QUEUE_BUFFERS; i++) {
			ls_buf[i] = nullptr;
			buf_pos[i] = 0;
			buf_len[i] = 0;
		}
		curr_buff = 0;
		rd_complete = true;
		buffered = false;
	}
}


void *loadsave_t::save_thread(void *p)
{
	loadsave_t *ls = static_cast<loadsave_t *>(p);
	buffer_sync_t *s = ls->sync;
	while(true) {
		pthread_mutex_lock(&s->mutex);
		while(s->queue_count == 0 && !s->stop) {
			pthread_cond_wait(&s->handed, &s->mutex);
		}
		if(s->queue_count == 0) {
			// Stopped, and every buffer queued before is written.
			pthread_mutex_unlock(&s->mutex);
			return nullptr;
		}
		const uint32 i = s->pop_queue();
		pthread_mutex_unlock(&s->mutex);
		// The position was written by the caller's thread before the buffer
		// was queued.
		ls->flush_buffer(i);
		pthread_mutex_lock(&s->mutex);
		s->spare[s->spare_count++] = i;
		pthread_cond_signal(&s->given_back);
		pthread_mutex_unlock(&s->mutex);
	}
}


void *loadsave_t::load_thread(void *p)
{
	loadsave_t *ls = static_cast<loadsave_t *>(p);
	buffer_sync_t *s = ls->sync;
	while(true) {
		pthread_mutex_lock(&s->mutex);
		while(s->spare_count == 0 && !s->stop) {
			pthread_cond_wait(&s->given_back, &s->mutex);
		}
		if(s->stop) {
			pthread_mutex_unlock(&s->mutex);
			return nullptr;
		}
		const uint32 i = s->spare[--s->spare_count];
		pthread_mutex_unlock(&s->mutex);
		// No more data (or an error) queues an empty buffer: the reader
		// finds it at its switch to it and knows the thread has ended.
		const int r = ls->fill_buffer(i);
		if(r <= 0) {
			return nullptr;
		}
	}
}


int loadsave_t::fill_buffer(uint32 i)
{
	// The buffer is queued with its first bytes (or, at the end of the
	// data, empty) and grows under the reader's eyes.
	if(fd->gzfp) {
		if(fd->gz_own_try) {
			// Tried once, at the first buffer.
			fd->gz_own_try = false;
			fd->gz_own = new loadsave_detail::gz_inflate_t(fd->gz_file, fd->gz_start, fd->gz_ahead, loadsave_detail::FILL_PIECE);
			if(!fd->gz_own->is_usable()) {
				delete fd->gz_own;
				fd->gz_own = nullptr;
			}
		}
		uint32 got = 0;
		int r = 0;
		bool queued = false;
		while(true) {
			// A read that ends short is the end of the data or an error,
			// as one read of the whole buffer ends there; an error reads
			// as no bytes from there on.
			const uint32 want = loadsave_detail::FILL_PIECE;
			r = fd->gz_own ? fd->gz_own->read(ls_buf[i] + got, BUFFER_SIZE - got) : -1;
			if(r < 0) {
				if(fd->gz_own) {
					// Something the own inflate cannot vouch for: gzread goes
					// on from here and meets it as it always did.
					const uint32 calls = fd->gz_own->answered_calls();
					delete fd->gz_own;
					fd->gz_own = nullptr;
					r = fd->gz_catch_up(calls, want, true) ? gzread(fd->gzfp, ls_buf[i] + got, want) : -1;
				}
				else {
					r = gzread(fd->gzfp, ls_buf[i] + got, want);
				}
			}
			if(r > 0) {
				got += (uint32)r;
			}
			const bool last = r < (int)want || got == BUFFER_SIZE;
			pthread_mutex_lock(&sync->mutex);
			sync->filled[i] = got;
			if(last) {
				sync->complete[i] = true;
				fd->at_end = fd->gz_own ? fd->gz_own->past_end() : gzeof(fd->gzfp) != 0;
			}
			if(!queued) {
				sync->push_queue(i);
				queued = true;
			}
			pthread_cond_signal(&sync->handed);
			const bool stop = sync->stop;
			pthread_mutex_unlock(&sync->mutex);
			if(last) {
				break;
			}
			if(stop) {
				// The reader is done: the rest is never read.
				return 0;
			}
		}
		return got > 0 ? (int)got : r;
	}
	int r = 0;
	int bse = fd->bse;   // only this thread changes it while buffered
	if(fd->bzfp) {
		if(bse == BZ_OK) {
			r = fill_bzip2(i, bse);
		}
		else if(bse != BZ_STREAM_END) {
			r = -1;
		}
	}
	pthread_mutex_lock(&sync->mutex);
	fd->bse = bse;
	fd->at_end = false;
	sync->filled[i] = r > 0 ? (uint32)r : 0;
	sync->complete[i] = true;
	sync->push_queue(i);
	pthread_cond_signal(&sync->handed);
	pthread_mutex_unlock(&sync->mutex);
	return r;
}


int loadsave_t::fill_bzip2(uint32 i, int &bse)
{
	if(fd->blocks_threads > 0) {
		// Tried once, at the first buffer.
		fd->blocks = new loadsave_detail::bz_blocks_t(fileno(fd->fp), fd->bz_at, fd->blocks_threads);
		fd->blocks_threads = 0;
		if(!fd->blocks->is_usable()) {
			delete fd->blocks;
			fd->blocks = nullptr;
		}
	}
	if(fd->blocks) {
		bool end = false;
		const int got = fd->blocks->read(ls_buf[i], BUFFER_SIZE, end);
		if(got >= 0) {
			fd->bz_at += (uint64)got;
			if(end) {
				bse = BZ_STREAM_END;
			}
			return got;
		}
		// Something the blocks cannot vouch for: libbz2 alone goes on from
		// here and meets it as it always did.
		delete fd->blocks;
		fd->blocks = nullptr;
	}
	if(!fd->bz_catch_up(bse, ls_buf[i], BUFFER_SIZE)) {
		return -1;
	}
	int r = BZ2_bzRead(&bse, fd->bzfp, ls_buf[i], (int)BUFFER_SIZE);
	if(bse != BZ_OK && bse != BZ_STREAM_END) {
		return -1;
	}
	fd->bz_out += (uint64)r;
	fd->bz_at += (uint64)r;
	return r;
}


void loadsave_t::flush_buffer(uint32 i)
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


uint32 loadsave_t::loading_next_buffer()
{
	if(loader_stopped) {
		dbg->fatal("loadsave_t::read", "savegame corrupt, not enough data");
	}
	// The current buffer goes back to the thread; the caller goes on with
	// the next one filled, once there is one.
	pthread_mutex_lock(&sync->mutex);
	sync->filled[curr_buff] = 0;
	sync->complete[curr_buff] = false;
	sync->spare[sync->spare_count++] = curr_buff;
	pthread_cond_signal(&sync->given_back);
	// Time the reader would sleep goes to the work given for it, a piece at
	// a time, and the next buffer is taken as soon as one is there.
	while(sync->queue_count == 0 && wait_work) {
		wait_work_piece();
	}
	while(sync->queue_count == 0) {
		pthread_cond_wait(&sync->handed, &sync->mutex);
	}
	const uint32 next = sync->pop_queue();
	buf_pos[next] = 0;
	buf_len[next] = sync->filled[next];
	rd_complete = sync->complete[next];
	pthread_mutex_unlock(&sync->mutex);
	return next;
}


void loadsave_t::wait_work_piece()
{
	// Called with the buffers' lock held; the work runs without it.
	pthread_mutex_unlock(&sync->mutex);
	const bool more = wait_work(wait_work_data);
	pthread_mutex_lock(&sync->mutex);
	if(!more) {
		wait_work = nullptr;
		wait_work_data = nullptr;
	}
}


void loadsave_t::loading_wait_for(size_t need)
{
	// The current buffer is being filled: its bytes so far, and a wait
	// (given to the waits' work first) only while they are fewer than
	// `need` and more are to come.
	pthread_mutex_lock(&sync->mutex);
	while(true) {
		buf_len[curr_buff] = sync->filled[curr_buff];
		rd_complete = sync->complete[curr_buff];
		if(rd_complete || buf_len[curr_buff] >= need) {
			break;
		}
		if(wait_work) {
			wait_work_piece();
			continue;
		}
		pthread_cond_wait(&sync->handed, &sync->mutex);
	}
	pthread_mutex_unlock(&sync->mutex);
}


void loadsave_t::loading_finalize()
{
	// Data left unread in the buffers is dropped.
	pthread_mutex_lock(&sync->mutex);
	sync->stop = true;
	pthread_cond_signal(&sync->given_back);
	pthread_mutex_unlock(&sync->mutex);
}


uint32 loadsave_t::saving_next_buffer()
{
	// The full buffer goes to the thread; the caller goes on with a spare
	// one, once there is one.
	pthread_mutex_lock(&sync->mutex);
	sync->push_queue(curr_buff);
	pthread_cond_signal(&sync->handed);
	while(sync->spare_count == 0) {
		pthread_cond_wait(&sync->given_back, &sync->mutex);
	}
	const uint32 next = sync->spare[--sync->spare_count];
	pthread_mutex_unlock(&sync->mutex);
	return next;
}


void loadsave_t::saving_finalize()
{
	// The thread writes what is queued, the current buffer last, and ends.
	pthread_mutex_lock(&sync->mutex);
	if(buf_pos[curr_buff] > 0) {
		sync->push_queue(curr_buff);
	}
	sync->stop = true;
	pthread_cond_signal(&sync->handed);
	pthread_mutex_unlock(&sync->mutex);
}
