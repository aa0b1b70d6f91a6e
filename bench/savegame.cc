// Saving and loading a 512 x 512 world of flat land in binary, gzip and
// bzip2. The label gives MB/s of the uncompressed game. The binary mode is
// the world's own work (records, and for loading the rebuilding, of which
// the finishing pass is shown); a compressed mode is compared by the time it
// takes beyond binary with the compressor alone on the same bytes in memory
// (zlib in the gzip format at the stream's level, libbz2 at block size 9).
//
//   bench_savegame

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bzlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "boden/boden.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "ifc/window_services.h"
#include "kelworld.h"
#include "utils/log.h"

namespace {

constexpr sint32 map_side = 512;

karte_t *world = nullptr;
std::string folder;
std::vector<char> raw;  // the uncompressed game

void ensure_world()
{
	if(world) {
		return;
	}
	if(dbg == nullptr) {
		dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	}
	char tmpl[] = "/tmp/kel-bench-savegame-XXXXXX";
	folder = std::string(mkdtemp(tmpl)) + "/";
	std::atexit([] { std::error_code ec; std::filesystem::remove_all(folder, ec); });
	env_t::objfilename = "pak.bench/";
	// A load that fails says why.
	struct say_why_t : window_services_t
	{
		void show_info_window(const char *text, bool) override { fprintf(stderr, "%s\n", text); }
	};
	static say_why_t say_why;
	set_window_services(&say_why);
	env_t::default_settings.set_size(map_side, map_side);
	world = new karte_t();
	world->init_tiles();
	for(sint16 y = 0; y < map_side; y++) {
		for(sint16 x = 0; x < map_side; x++) {
			world->access_nocheck(koord(x, y))->kartenboden_setzen(new boden_t(koord3d(koord(x, y), 0)));
		}
	}
	const std::string path = folder + "raw.sve";
	world->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true);
	FILE *fp = fopen(path.c_str(), "rb");
	char buf[65536];
	size_t got;
	while(fp && (got = fread(buf, 1, sizeof(buf), fp)) > 0) {
		raw.insert(raw.end(), buf, buf + got);
	}
	if(fp) {
		fclose(fp);
	}
}

// Seconds of one run of `f`: the best of a few runs. The labels use the best
// run throughout (the benchmark loop's too), which a busy machine disturbs
// least.
template<class F> double best_seconds(F f, int runs = 5)
{
	double best = 1e30;
	for(int i = 0; i < runs; i++) {
		const auto start = std::chrono::steady_clock::now();
		f();
		const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		best = t < best ? t : best;
	}
	return best;
}

// zlib in the gzip format the stream writes, or libbz2 at the stream's
// block size, on the game's bytes in memory; for binary a plain file write.
std::vector<char> packed_gzip()
{
	z_stream z{};
	deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
	std::vector<char> out(deflateBound(&z, (uLong)raw.size()));
	z.next_in = (Bytef *)raw.data();
	z.avail_in = (uInt)raw.size();
	z.next_out = (Bytef *)out.data();
	z.avail_out = (uInt)out.size();
	deflate(&z, Z_FINISH);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

std::vector<char> packed_bzip2()
{
	std::vector<char> out(raw.size() + raw.size() / 100 + 600);
	unsigned len = (unsigned)out.size();
	BZ2_bzBuffToBuffCompress(out.data(), &len, raw.data(), (unsigned)raw.size(), 9, 0, 30);
	out.resize(len);
	return out;
}

double compressor_seconds(int mode)
{
	if(mode == loadsave_t::zipped) {
		return best_seconds([] { benchmark::DoNotOptimize(packed_gzip().data()); });
	}
	if(mode == loadsave_t::bzip2) {
		return best_seconds([] { benchmark::DoNotOptimize(packed_bzip2().data()); }, 2);
	}
	const std::string path = folder + "ref.bin";
	return best_seconds([&] {
		FILE *fp = fopen(path.c_str(), "wb");
		fwrite(raw.data(), 1, raw.size(), fp);
		fclose(fp);
	});
}

double decompressor_seconds(int mode)
{
	std::vector<char> back(raw.size());
	if(mode == loadsave_t::zipped) {
		const std::vector<char> packed = packed_gzip();
		return best_seconds([&] {
			z_stream z{};
			inflateInit2(&z, 15 + 16);
			z.next_in = (Bytef *)packed.data();
			z.avail_in = (uInt)packed.size();
			z.next_out = (Bytef *)back.data();
			z.avail_out = (uInt)back.size();
			inflate(&z, Z_FINISH);
			inflateEnd(&z);
			benchmark::DoNotOptimize(back.data());
		});
	}
	if(mode == loadsave_t::bzip2) {
		std::vector<char> packed = packed_bzip2();
		return best_seconds([&] {
			unsigned len = (unsigned)back.size();
			BZ2_bzBuffToBuffDecompress(back.data(), &len, packed.data(), (unsigned)packed.size(), 0, 0);
			benchmark::DoNotOptimize(back.data());
		});
	}
	const std::string path = folder + "ref.bin";
	compressor_seconds(loadsave_t::binary);
	return best_seconds([&] {
		FILE *fp = fopen(path.c_str(), "rb");
		(void)!fread(back.data(), 1, back.size(), fp);
		fclose(fp);
		benchmark::DoNotOptimize(back.data());
	});
}

// The binary save and load: the world's own records and rebuilding, with a
// stream that only copies bytes. What a compressed mode takes beyond them is
// the cost of its compression in the stream.
double binary_save_best = 0;
double binary_load_best = 0;

double binary_save_seconds()
{
	double &t = binary_save_best;
	if(t == 0) {
		const std::string path = folder + "bin-save.sve";
		t = best_seconds([&] { world->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true); });
	}
	return t;
}

double binary_load_seconds()
{
	double &t = binary_load_best;
	if(t == 0) {
		const std::string path = folder + "bin-load.sve";
		world->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true);
		t = best_seconds([&] { world->load(path.c_str()); });
	}
	return t;
}

// The finishing pass alone (object finishing and ground images), the
// largest part of rebuilding after the records are read.
double finishing_pass_seconds()
{
	return best_seconds([] { world->world_xy_loop(&karte_t::plans_finish_rd, karte_t::XY_LOOP_CHAINED | karte_t::XY_LOOP_SHORT_BANDS); });
}

const char *compressor_name(int mode)
{
	return mode == loadsave_t::zipped ? "zlib" : mode == loadsave_t::bzip2 ? "libbz2" : "file access";
}

// MB/s of the game, and for the compressed modes the time beyond the binary
// mode next to the compressor alone on the same bytes.
void label(benchmark::State &state, double seconds, double binary, double reference, const char *extra)
{
	const int mode = (int)state.range(0);
	char text[200];
	if(mode == loadsave_t::binary) {
		snprintf(text, sizeof(text), "%.1f MB/s; %s alone %.1f ms%s", raw.size() / seconds / 1e6,
			compressor_name(mode), reference * 1e3, extra);
	}
	else {
		const double over = seconds - binary;
		if(over > 0) {
			snprintf(text, sizeof(text), "%.1f MB/s; beyond binary %.1f ms, %s alone %.1f ms (%.2fx)", raw.size() / seconds / 1e6,
				over * 1e3, compressor_name(mode), reference * 1e3, over / reference);
		}
		else {
			// The compression hid entirely behind the world's own work (or
			// the machine's noise is larger than it).
			snprintf(text, sizeof(text), "%.1f MB/s; no time beyond binary, %s alone %.1f ms", raw.size() / seconds / 1e6,
				compressor_name(mode), reference * 1e3);
		}
	}
	state.SetLabel(text);
}

void BM_Save(benchmark::State &state)
{
	ensure_world();
	const int mode = (int)state.range(0);
	const std::string path = folder + "save.sve";
	double best = 1e30;
	for(auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		world->save(path.c_str(), mode, env_t::savegame_version_str, true);
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	if(mode == loadsave_t::binary) {
		binary_save_best = binary_save_best == 0 ? best : std::min(best, binary_save_best);
	}
	label(state, best, binary_save_seconds(), compressor_seconds(mode), "");
}

void BM_Load(benchmark::State &state)
{
	ensure_world();
	const int mode = (int)state.range(0);
	const std::string path = folder + "load.sve";
	world->save(path.c_str(), mode, env_t::savegame_version_str, true);
	double best = 1e30;
	for(auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if(!world->load(path.c_str())) {
			state.SkipWithError("the savegame does not load");
			break;
		}
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	char extra[64] = "";
	if(mode == loadsave_t::binary) {
		binary_load_best = binary_load_best == 0 ? best : std::min(best, binary_load_best);
		snprintf(extra, sizeof(extra), ", finishing pass %.1f ms", finishing_pass_seconds() * 1e3);
	}
	label(state, best, binary_load_seconds(), decompressor_seconds(mode), extra);
}

} // namespace

BENCHMARK(BM_Save)->Arg(loadsave_t::binary)->Arg(loadsave_t::zipped)->Arg(loadsave_t::bzip2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Load)->Arg(loadsave_t::binary)->Arg(loadsave_t::zipped)->Arg(loadsave_t::bzip2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
