// Saving and loading a populated 512 x 512 world of the demo pakset (16
// towns, 12 factories, the trees and animals of a new game) in every mode,
// each next to the bare compressor on the same bytes: every iteration runs
// the game's save (or load) and then zlib or libbz2 alone on exactly the
// bytes in that file (decompressing the file itself, compressing the
// uncompressed content at the stream's settings: gzip format at zlib's
// default level, bzip2 at block size 9 and work factor 30). The two are
// timed in turn, so a busy machine disturbs both alike; the label gives the
// best of each and their ratio, the uncompressed MB/s, and the FNV-1a hash
// of the file (equal before and after a change that only saves time). An
// uncompressed save is also timed beside a memcpy of its bytes and one
// fwrite of them to a new file ("x fwrite" is the save's time over that).
//
//   bench_savegame_world
//   bench_savegame_world --benchmark_filter='/0/|/4/|/8/'    binary modes only
//
// BM_LoadWorldOneThread loads the bzip2 files with the game set to one
// thread: libbz2 alone on the stream's background thread, the reading as it
// was before the blocks of a bzip2 file were decompressed in parallel.
//
// BM_InflateWorld is a reference row: the stream's own DEFLATE decoder and
// zlib's inflate on the deflate data of the world's gzip file, in turn, each
// asked for the stream's pieces (128 KiB) into one buffer of the stream's
// size (no check sum, no file read: the bare decoders).
//
// Every load benchmark first saves the world the one before it loaded last.
// An XML file keeps a double in thousandths and reads it back 0.000000001
// above the stored value, so after the XML loads the map's mountain height
// and roughness (160 and 0.6) come back a hair higher: the two doubles'
// low bits are all that BM_LoadWorldOneThread/8's file differs in from
// BM_LoadWorld/8's (4358451216357c76 against 82df9c507a5e835e).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bzlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "dataobj/loadsave.h"
#include "dataobj/loadsave_internal.h"
#include "demo_bench.h"
#include "ifc/window_services.h"

namespace {

karte_t *world = nullptr;
std::string folder;
std::string last_message;

bool ensure_world(benchmark::State &state)
{
	if(world) {
		return true;
	}
	std::string error;
	world = demo_world(512, 33, 16, 12, error);
	if(!world) {
		state.SkipWithError(error.c_str());
		return false;
	}
	if(!env_t::objfilename || !*env_t::objfilename) {
		env_t::objfilename = "pak.demo/";
	}
	// The messages of saving and loading are kept, so a load that fails
	// says why.
	struct keep_last_t : window_services_t
	{
		void show_info_window(const char *text, bool) override { last_message = text; }
	};
	static keep_last_t keep_last;
	set_window_services(&keep_last);
	char tmpl[] = "/tmp/kel-bench-savegame-world-XXXXXX";
	folder = std::string(mkdtemp(tmpl)) + "/";
	std::atexit([] { std::error_code ec; std::filesystem::remove_all(folder, ec); });
	return true;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<char> file_bytes(const std::string &path)
{
	std::vector<char> bytes;
	if(FILE *fp = fopen(path.c_str(), "rb")) {
		char buf[65536];
		size_t got;
		while((got = fread(buf, 1, sizeof(buf), fp)) > 0) {
			bytes.insert(bytes.end(), buf, buf + got);
		}
		fclose(fp);
	}
	return bytes;
}

uint64 fnv1a(const std::vector<char> &bytes)
{
	uint64 hash = 14695981039346656037ull;
	for(char c : bytes) {
		hash = (hash ^ (uint8)c) * 1099511628211ull;
	}
	return hash;
}

// The bare compressors at the stream's settings. `out` is reused between
// runs, so the timing holds the compression and not the allocation.
size_t gzip_pack(const std::vector<char> &in, std::vector<char> &out)
{
	z_stream z{};
	deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
	out.resize(std::max(out.size(), (size_t)deflateBound(&z, (uLong)in.size())));
	z.next_in = (Bytef *)in.data();
	z.avail_in = (uInt)in.size();
	z.next_out = (Bytef *)out.data();
	z.avail_out = (uInt)out.size();
	deflate(&z, Z_FINISH);
	const size_t len = z.total_out;
	deflateEnd(&z);
	return len;
}

size_t gzip_unpack(const std::vector<char> &in, std::vector<char> &out)
{
	z_stream z{};
	inflateInit2(&z, 15 + 16);
	z.next_in = (Bytef *)in.data();
	z.avail_in = (uInt)in.size();
	z.next_out = (Bytef *)out.data();
	z.avail_out = (uInt)out.size();
	inflate(&z, Z_FINISH);
	const size_t len = z.total_out;
	inflateEnd(&z);
	return len;
}

size_t bzip2_pack(const std::vector<char> &in, std::vector<char> &out)
{
	out.resize(std::max(out.size(), in.size() + in.size() / 100 + 600));
	unsigned len = (unsigned)out.size();
	BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(in.data()), (unsigned)in.size(), 9, 0, 30);
	return len;
}

size_t bzip2_unpack(const std::vector<char> &in, std::vector<char> &out)
{
	unsigned len = (unsigned)out.size();
	BZ2_bzBuffToBuffDecompress(out.data(), &len, const_cast<char *>(in.data()), (unsigned)in.size(), 0, 0);
	return len;
}

// The uncompressed content of a file of that mode.
std::vector<char> content_of(const std::vector<char> &file, int mode)
{
	if(!(mode & (loadsave_t::zipped | loadsave_t::bzip2))) {
		return file;
	}
	// Grows until the whole content fits.
	std::vector<char> out(file.size() * 8 + 65536);
	for(;;) {
		const size_t len = (mode & loadsave_t::zipped) ? gzip_unpack(file, out) : bzip2_unpack(file, out);
		if(len < out.size()) {
			out.resize(len);
			return out;
		}
		out.resize(out.size() * 2);
	}
}

const char *compressor_name(int mode)
{
	return (mode & loadsave_t::zipped) ? "zlib" : (mode & loadsave_t::bzip2) ? "libbz2" : nullptr;
}

// Label and counters: the game's best time, the bare compressor's best
// time on the same bytes and their ratio against the goal.
void report(benchmark::State &state, const char *what, double game, double bare, double goal, size_t content, const std::vector<char> &file,
	const std::string &more = "")
{
	const int mode = (int)state.range(0);
	const double mb_s = (double)content / game / 1e6;
	char text[240];
	if(const char *name = compressor_name(mode)) {
		snprintf(text, sizeof(text), "%s %.1f ms, bare %s %.1f ms: %.2fx (goal <= %.1fx); %.1f MB/s of content; %.1f MB file %016llx",
			what, game * 1e3, name, bare * 1e3, game / bare, goal, mb_s, (double)file.size() / 1e6, (unsigned long long)fnv1a(file));
		state.counters["ratio_to_bare"] = game / bare;
	}
	else {
		snprintf(text, sizeof(text), "%s %.1f ms: %.1f MB/s (goal >= 400); %.1f MB file %016llx",
			what, game * 1e3, mb_s, (double)file.size() / 1e6, (unsigned long long)fnv1a(file));
	}
	state.counters["MB_per_s"] = mb_s;
	state.SetLabel(std::string(text) + more);
}

// The bare writes an uncompressed save is compared with: copying the same
// bytes in memory, and writing them with one fwrite to a new file of the
// same folder (opened and closed, as a save opens and closes its file).
double bare_memcpy(const std::vector<char> &in, std::vector<char> &out)
{
	out.resize(std::max(out.size(), in.size()));
	const auto start = std::chrono::steady_clock::now();
	memcpy(out.data(), in.data(), in.size());
	benchmark::DoNotOptimize(out.data());
	benchmark::ClobberMemory();
	return seconds_since(start);
}

double bare_fwrite(const std::vector<char> &in, const std::string &path)
{
	const auto start = std::chrono::steady_clock::now();
	if(FILE *fp = fopen(path.c_str(), "wb")) {
		fwrite(in.data(), 1, in.size(), fp);
		fclose(fp);
	}
	return seconds_since(start);
}

void BM_SaveWorld(benchmark::State &state)
{
	if(!ensure_world(state)) {
		return;
	}
	const int mode = (int)state.range(0);
	const std::string path = folder + "save.sve";
	world->save(path.c_str(), mode, env_t::savegame_version_str, true);
	const std::vector<char> file = file_bytes(path);
	const std::vector<char> content = content_of(file, mode);
	std::vector<char> out;
	double game = 1e30, bare = 1e30, copy = 1e30, written = 1e30;
	for(auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		world->save(path.c_str(), mode, env_t::savegame_version_str, true);
		game = std::min(game, seconds_since(start));
		if(!(mode & (loadsave_t::zipped | loadsave_t::bzip2))) {
			copy = std::min(copy, bare_memcpy(content, out));
			written = std::min(written, bare_fwrite(content, folder + "bare.sve"));
		}
		if(mode & loadsave_t::zipped) {
			start = std::chrono::steady_clock::now();
			benchmark::DoNotOptimize(gzip_pack(content, out));
			bare = std::min(bare, seconds_since(start));
		}
		else if(mode & loadsave_t::bzip2) {
			start = std::chrono::steady_clock::now();
			benchmark::DoNotOptimize(bzip2_pack(content, out));
			bare = std::min(bare, seconds_since(start));
		}
	}
	std::string more;
	if(!(mode & (loadsave_t::zipped | loadsave_t::bzip2))) {
		// The uncompressed save beside the bare copy and write of its bytes.
		char text[160];
		snprintf(text, sizeof(text), "; memcpy %.1f ms (%.0f MB/s), fwrite %.1f ms (%.0f MB/s): %.2fx fwrite", copy * 1e3,
			(double)content.size() / copy / 1e6, written * 1e3, (double)content.size() / written / 1e6, game / written);
		state.counters["ratio_to_fwrite"] = game / written;
		more = text;
	}
	report(state, "save", game, bare, 1.1, content.size(), file_bytes(path), more);
}


// Loads on the game's threads; `threads` 1 reads a bzip2 file with libbz2
// alone on the stream's background thread, as before its blocks were split.
void load_world(benchmark::State &state, uint8 threads)
{
	if(!ensure_world(state)) {
		return;
	}
	const uint8 old_threads = env_t::num_threads;
	env_t::num_threads = threads;
	const int mode = (int)state.range(0);
	const std::string path = folder + "load.sve";
	world->save(path.c_str(), mode, env_t::savegame_version_str, true);
	const std::vector<char> file = file_bytes(path);
	const std::vector<char> content = content_of(file, mode);
	std::vector<char> out(content.size() + 1);
	double game = 1e30, bare = 1e30;
	for(auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		if(!world->load(path.c_str())) {
			state.SkipWithError(("the savegame does not load: " + last_message).c_str());
			return;
		}
		game = std::min(game, seconds_since(start));
		if(mode & loadsave_t::zipped) {
			start = std::chrono::steady_clock::now();
			benchmark::DoNotOptimize(gzip_unpack(file, out));
			bare = std::min(bare, seconds_since(start));
		}
		else if(mode & loadsave_t::bzip2) {
			start = std::chrono::steady_clock::now();
			benchmark::DoNotOptimize(bzip2_unpack(file, out));
			bare = std::min(bare, seconds_since(start));
		}
	}
	env_t::num_threads = old_threads;
	report(state, "load", game, bare, 1.2, content.size(), file);
}

void BM_LoadWorld(benchmark::State &state)
{
	load_world(state, env_t::num_threads);
}

void BM_LoadWorldOneThread(benchmark::State &state)
{
	load_world(state, 1);
}

struct memory_in_t
{
	const char *at;
	size_t left;
};

long from_memory(void *ctx, uint8 *dst, size_t n)
{
	memory_in_t *m = (memory_in_t *)ctx;
	const size_t k = std::min(n, m->left);
	memcpy(dst, m->at, k);
	m->at += k;
	m->left -= k;
	return (long)k;
}

void BM_InflateWorld(benchmark::State &state)
{
	if(!ensure_world(state)) {
		return;
	}
	const std::string path = folder + "inflate.sve";
	world->save(path.c_str(), loadsave_t::zipped, env_t::savegame_version_str, true);
	const std::vector<char> file = file_bytes(path);
	// The deflate data begins where zlib's header reading stops.
	z_stream h{};
	inflateInit2(&h, 15 + 16);
	uint8 none[1];
	h.next_in = (Bytef *)file.data();
	h.avail_in = (uInt)file.size();
	h.next_out = none;
	h.avail_out = 1;
	inflate(&h, Z_BLOCK);
	const size_t start = h.total_in;
	inflateEnd(&h);
	const char *raw = file.data() + start;
	const size_t raw_len = file.size() - start - 8;
	const uint32 piece = loadsave_detail::FILL_PIECE;
	std::vector<uint8> out(loadsave_t::BUFFER_SIZE);
	double own = 1e30, bare = 1e30;
	size_t own_len = 0, bare_len = 0;
	for(auto _ : state) {
		auto begin = std::chrono::steady_clock::now();
		{
			memory_in_t m{ raw, raw_len };
			loadsave_detail::deflate_decoder_t dec(&from_memory, &m);
			size_t at = 0;
			own_len = 0;
			while(!dec.finished()) {
				if(at == out.size()) {
					at = 0;
				}
				const int got = dec.decode(out.data() + at, piece);
				if(got < 0) {
					state.SkipWithError("the own decoder refused the file");
					return;
				}
				at += (size_t)got;
				own_len += (size_t)got;
			}
		}
		own = std::min(own, seconds_since(begin));
		begin = std::chrono::steady_clock::now();
		{
			z_stream z{};
			inflateInit2(&z, -15);
			z.next_in = (Bytef *)raw;
			z.avail_in = (uInt)raw_len;
			size_t at = 0;
			int ret = Z_OK;
			while(ret == Z_OK) {
				if(at == out.size()) {
					at = 0;
				}
				z.next_out = out.data() + at;
				z.avail_out = piece;
				ret = inflate(&z, Z_NO_FLUSH);
				at += piece - z.avail_out;
			}
			bare_len = z.total_out;
			inflateEnd(&z);
		}
		bare = std::min(bare, seconds_since(begin));
	}
	if(own_len != bare_len) {
		state.SkipWithError("the decoders disagree on the length");
		return;
	}
	char text[160];
	snprintf(text, sizeof(text), "own decoder %.2f ms, zlib inflate %.2f ms: %.3fx; %.1f MB of content", own * 1e3, bare * 1e3, own / bare, (double)own_len / 1e6);
	state.counters["ratio_to_zlib"] = own / bare;
	state.SetLabel(text);
}

void every_mode(benchmark::internal::Benchmark *b)
{
	for(int mode : { loadsave_t::binary, loadsave_t::zipped, loadsave_t::bzip2, loadsave_t::xml, loadsave_t::xml_zipped, loadsave_t::xml_bzip2 }) {
		b->Arg(mode);
	}
}

} // namespace

BENCHMARK(BM_SaveWorld)->Apply(every_mode)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadWorld)->Apply(every_mode)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateWorld)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadWorldOneThread)->Arg(loadsave_t::bzip2)->Arg(loadsave_t::xml_bzip2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
	return demo_bench_main(argc, argv);
}
