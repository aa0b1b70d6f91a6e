// Saving and loading a 512 x 512 world of flat land in binary, gzip and
// bzip2. The reference is the compressor alone on the same bytes (zlib at the
// stream's level, libbz2 at block size 9) and a plain file write for binary;
// the label gives MB/s of the uncompressed game and the ratio to the
// reference.
//
//   bench_savegame

#include <benchmark/benchmark.h>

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

// The compressor (or plain write) alone on the game's bytes, in seconds.
double reference_seconds(int mode)
{
	const std::string path = folder + "ref.bin";
	const auto start = std::chrono::steady_clock::now();
	if(mode == loadsave_t::zipped) {
		gzFile gz = gzopen(path.c_str(), "wb");
		gzwrite(gz, raw.data(), (unsigned)raw.size());
		gzclose(gz);
	}
	else if(mode == loadsave_t::bzip2) {
		FILE *fp = fopen(path.c_str(), "wb");
		int error = BZ_OK;
		BZFILE *bz = BZ2_bzWriteOpen(&error, fp, 9, 0, 30);
		BZ2_bzWrite(&error, bz, raw.data(), (int)raw.size());
		BZ2_bzWriteClose(&error, bz, 0, nullptr, nullptr);
		fclose(fp);
	}
	else {
		FILE *fp = fopen(path.c_str(), "wb");
		fwrite(raw.data(), 1, raw.size(), fp);
		fclose(fp);
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The decompressor (or plain read) alone on the file reference_seconds
// wrote, in seconds.
double reference_read_seconds(int mode)
{
	const std::string path = folder + "ref.bin";
	reference_seconds(mode);
	std::vector<char> back(raw.size() + 1);
	const auto start = std::chrono::steady_clock::now();
	if(mode == loadsave_t::zipped) {
		gzFile gz = gzopen(path.c_str(), "rb");
		gzread(gz, back.data(), (unsigned)back.size());
		gzclose(gz);
	}
	else if(mode == loadsave_t::bzip2) {
		FILE *fp = fopen(path.c_str(), "rb");
		int error = BZ_OK;
		BZFILE *bz = BZ2_bzReadOpen(&error, fp, 0, 0, nullptr, 0);
		BZ2_bzRead(&error, bz, back.data(), (int)back.size());
		BZ2_bzReadClose(&error, bz);
		fclose(fp);
	}
	else {
		FILE *fp = fopen(path.c_str(), "rb");
		(void)!fread(back.data(), 1, back.size(), fp);
		fclose(fp);
	}
	benchmark::DoNotOptimize(back.data());
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void label(benchmark::State &state, double seconds, double reference)
{
	char text[96];
	snprintf(text, sizeof(text), "%.1f MB/s, %.2fx the %s alone", raw.size() / seconds / 1e6, seconds / reference,
		state.range(0) == loadsave_t::zipped ? "zlib" : state.range(0) == loadsave_t::bzip2 ? "libbz2" : "file access");
	state.SetLabel(text);
}

void BM_Save(benchmark::State &state)
{
	ensure_world();
	const int mode = (int)state.range(0);
	const std::string path = folder + "save.sve";
	double total = 0;
	for(auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		world->save(path.c_str(), mode, env_t::savegame_version_str, true);
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	label(state, total / (double)state.iterations(), reference_seconds(mode));
}

void BM_Load(benchmark::State &state)
{
	ensure_world();
	const int mode = (int)state.range(0);
	const std::string path = folder + "load.sve";
	world->save(path.c_str(), mode, env_t::savegame_version_str, true);
	double total = 0;
	for(auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		world->load(path.c_str());
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	label(state, total / (double)state.iterations(), reference_read_seconds(mode));
}

} // namespace

BENCHMARK(BM_Save)->Arg(loadsave_t::binary)->Arg(loadsave_t::zipped)->Arg(loadsave_t::bzip2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Arg(loadsave_t::binary)->Arg(loadsave_t::zipped)->Arg(loadsave_t::bzip2)->Unit(benchmark::kMillisecond)->UseRealTime();
