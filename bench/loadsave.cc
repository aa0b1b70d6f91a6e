// Throughput of the savegame stream: a stream of mixed primitives (as the
// squares of a large map write them) saved and loaded in every mode, with and
// without the background buffering, next to plain zlib and libbz2 working on
// the same bytes in memory. The difference is the stream's own cost. The
// stream's CPU column counts both of its threads, so on a busy machine it
// shows the stream's work where the wall time shows the waiting as well.
// The *Records rows read and write the same records through
// loadsave_t::record_t (one bounds check per record) instead of value by
// value. BM_StreamReadOneThread reads the buffered bzip2 files with the game
// set to one thread: libbz2 alone, where BM_StreamRead splits the blocks.
//
//   bench_loadsave --benchmark_filter=/100/     the main case, 100 MB
//   bench_loadsave --benchmark_filter=/8/       a quick run

#include <benchmark/benchmark.h>

#include <bzlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelversion.h"

namespace {

// One record of the synthetic map: 17 bytes in binary files.
struct square_t
{
	uint8 height;
	sint16 owner;
	uint32 flags;
	uint8 climate;
	sint64 money;
	bool has_way;

	void rdwr(loadsave_t &f)
	{
		f.rdwr_byte(height);
		f.rdwr_short(owner);
		f.rdwr_long(flags);
		f.rdwr_byte(climate);
		f.rdwr_longlong(money);
		f.rdwr_bool(has_way);
	}
	void rdwr_record(loadsave_t &f)
	{
		loadsave_t::record_t r(f, 17);
		r.rdwr_byte(height);
		r.rdwr_short(owner);
		r.rdwr_long(flags);
		r.rdwr_byte(climate);
		r.rdwr_longlong(money);
		r.rdwr_bool(has_way);
	}
};
const size_t SQUARE_BYTES = 17;

square_t square_at(uint64 i)
{
	// Values that vary like game data: mostly small, some structure.
	square_t s;
	s.height = (uint8)((i >> 6) % 16);
	s.owner = (sint16)((i % 97) < 90 ? -1 : (sint16)(i % 16));
	s.flags = (uint32)(i * 2654435761u) & 0x0F0F;
	s.climate = (uint8)((i >> 10) % 8);
	s.money = (sint64)(i % 1000) * 100;
	s.has_way = (i % 5) == 0;
	return s;
}

uint64 squares_for(int64_t megabytes)
{
	return (uint64)megabytes * 1024 * 1024 / SQUARE_BYTES;
}

std::string temp_path(const char *name)
{
	const char *tmp = getenv("TMPDIR");
	return std::string(tmp && *tmp ? tmp : "/tmp") + "/kelv-bench-" + std::to_string(getpid()) + "-" + name;
}

bool write_stream(const std::string &file, int mode, bool buffered, uint64 n, bool records = false)
{
	loadsave_t f;
	if(!f.wr_open(file.c_str(), mode, "pak/", KEL_SAVEGAME_VER_STR)) {
		return false;
	}
	f.set_buffered(buffered);
	for(uint64 i = 0; i < n; i++) {
		square_t s = square_at(i);
		if(records) {
			s.rdwr_record(f);
		}
		else {
			s.rdwr(f);
		}
	}
	f.set_buffered(false);
	return f.close() == nullptr;
}

// Files written once per mode and size for the reading benchmarks.
const std::string &prepared_file(int mode, int64_t megabytes)
{
	static std::map<std::pair<int, int64_t>, std::string> files;
	auto &file = files[{mode, megabytes}];
	if(file.empty()) {
		file = temp_path(("read-" + std::to_string(mode) + "-" + std::to_string(megabytes) + ".sve").c_str());
		write_stream(file, mode, true, squares_for(megabytes));
		static struct cleanup_t {
			std::map<std::pair<int, int64_t>, std::string> *f;
			~cleanup_t() { for(auto &e : *f) { remove(e.second.c_str()); } }
		} cleanup{&files};
	}
	return file;
}

// The body of a binary stream: the bytes the compressors are given.
const std::vector<char> &binary_body(int64_t megabytes)
{
	static std::map<int64_t, std::vector<char>> bodies;
	auto &body = bodies[megabytes];
	if(body.empty()) {
		const std::string file = temp_path("body.sve");
		write_stream(file, loadsave_t::binary, true, squares_for(megabytes));
		FILE *fp = fopen(file.c_str(), "rb");
		if(fp) {
			int c;
			while((c = fgetc(fp)) != EOF && c != '\n') {
			}
			char buf[65536];
			size_t got;
			while((got = fread(buf, 1, sizeof(buf), fp)) > 0) {
				body.insert(body.end(), buf, buf + got);
			}
			fclose(fp);
		}
		remove(file.c_str());
	}
	return body;
}

void stream_write(benchmark::State &state, bool records)
{
	const int mode = (int)state.range(0);
	const bool buffered = state.range(1) != 0;
	const uint64 n = squares_for(state.range(2));
	const std::string file = temp_path("write.sve");
	for(auto _ : state) {
		if(!write_stream(file, mode, buffered, n, records)) {
			state.SkipWithError("cannot write the stream");
			break;
		}
	}
	remove(file.c_str());
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(n * SQUARE_BYTES));
}

// Seconds of reading a whole file with the bare library, in pieces of
// 1 MiB: gzread with the stream's zlib buffer, or BZ2_bzRead.
double raw_read_seconds(const std::string &file, int mode)
{
	std::vector<char> buf(1 << 20);
	const auto start = std::chrono::steady_clock::now();
	if(mode & loadsave_t::bzip2) {
		FILE *fp = fopen(file.c_str(), "rb");
		if(fp == nullptr) {
			return 0;
		}
		int err = BZ_OK;
		BZFILE *bz = BZ2_bzReadOpen(&err, fp, 0, 0, nullptr, 0);
		while(err == BZ_OK) {
			benchmark::DoNotOptimize(BZ2_bzRead(&err, bz, buf.data(), (int)buf.size()));
		}
		BZ2_bzReadClose(&err, bz);
		fclose(fp);
	}
	else {
		gzFile gz = gzopen(file.c_str(), "rb");
		if(gz == nullptr) {
			return 0;
		}
		gzbuffer(gz, 256 * 1024);
		while(gzread(gz, buf.data(), (unsigned)buf.size()) > 0) {
			benchmark::DoNotOptimize(buf.data());
		}
		gzclose(gz);
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StreamWrite(benchmark::State &state)
{
	stream_write(state, false);
}

void BM_StreamWriteRecords(benchmark::State &state)
{
	stream_write(state, true);
}

// `threads` 1 sets the game to one thread, under which a buffered bzip2
// file is read by libbz2 alone (otherwise block by block on several).
void stream_read(benchmark::State &state, bool records, uint8 threads = 0)
{
	const uint8 old_threads = env_t::num_threads;
	if(threads > 0) {
		env_t::num_threads = threads;
	}
	const int mode = (int)state.range(0);
	const bool buffered = state.range(1) != 0;
	const uint64 n = squares_for(state.range(2));
	const std::string &file = prepared_file(mode, state.range(2));
	double stream = 0, raw = 0;
	for(auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		loadsave_t f;
		if(!f.rd_open(file.c_str())) {
			state.SkipWithError("cannot read the stream");
			break;
		}
		f.set_buffered(buffered);
		uint64 sum = 0;
		for(uint64 i = 0; i < n; i++) {
			square_t s;
			if(records) {
				s.rdwr_record(f);
			}
			else {
				s.rdwr(f);
			}
			sum += s.flags + (uint64)s.money;
		}
		benchmark::DoNotOptimize(sum);
		f.set_buffered(false);
		stream += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		// The same file through the bare library, in turn with the stream.
		state.PauseTiming();
		raw += raw_read_seconds(file, mode);
		state.ResumeTiming();
	}
	env_t::num_threads = old_threads;
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(n * SQUARE_BYTES));
	char label[96];
	snprintf(label, sizeof(label), "%.2fx the speed of bare %s (goal 0.95)", stream > 0 ? raw / stream : 0.0,
		(mode & loadsave_t::bzip2) ? "BZ2_bzRead" : "gzread");
	state.SetLabel(label);
}

void BM_StreamRead(benchmark::State &state)
{
	stream_read(state, false);
}

void BM_StreamReadRecords(benchmark::State &state)
{
	stream_read(state, true);
}

void BM_StreamReadOneThread(benchmark::State &state)
{
	stream_read(state, false, 1);
}

// zlib in the gzip format the stream writes (header and CRC-32 included),
// at the stream's level, all in memory.
std::vector<Bytef> gzip_pack(const std::vector<char> &body)
{
	z_stream z{};
	deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
	std::vector<Bytef> out(deflateBound(&z, (uLong)body.size()));
	z.next_in = (Bytef *)body.data();
	z.avail_in = (uInt)body.size();
	z.next_out = out.data();
	z.avail_out = (uInt)out.size();
	deflate(&z, Z_FINISH);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

void BM_ZlibCompress(benchmark::State &state)
{
	const std::vector<char> &body = binary_body(state.range(0));
	for(auto _ : state) {
		std::vector<Bytef> packed = gzip_pack(body);
		benchmark::DoNotOptimize(packed.data());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body.size());
}

void BM_ZlibDecompress(benchmark::State &state)
{
	const std::vector<char> &body = binary_body(state.range(0));
	const std::vector<Bytef> packed = gzip_pack(body);
	std::vector<Bytef> out(body.size());
	for(auto _ : state) {
		z_stream z{};
		inflateInit2(&z, 15 + 16);
		z.next_in = const_cast<Bytef *>(packed.data());
		z.avail_in = (uInt)packed.size();
		z.next_out = out.data();
		z.avail_out = (uInt)out.size();
		inflate(&z, Z_FINISH);
		inflateEnd(&z);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body.size());
}

void BM_Bzip2Compress(benchmark::State &state)
{
	const std::vector<char> &body = binary_body(state.range(0));
	std::vector<char> out(body.size() + body.size() / 100 + 600);
	for(auto _ : state) {
		unsigned len = (unsigned)out.size();
		BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(body.data()), (unsigned)body.size(), 9, 0, 30);
		benchmark::DoNotOptimize(len);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body.size());
}

void BM_Bzip2Decompress(benchmark::State &state)
{
	const std::vector<char> &body = binary_body(state.range(0));
	std::vector<char> packed(body.size() + body.size() / 100 + 600);
	unsigned packed_len = (unsigned)packed.size();
	BZ2_bzBuffToBuffCompress(packed.data(), &packed_len, const_cast<char *>(body.data()), (unsigned)body.size(), 9, 0, 30);
	std::vector<char> out(body.size());
	for(auto _ : state) {
		unsigned len = (unsigned)out.size();
		BZ2_bzBuffToBuffDecompress(out.data(), &len, packed.data(), packed_len, 0, 0);
		benchmark::DoNotOptimize(len);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body.size());
}

// mode x buffered x megabytes
void stream_args(benchmark::internal::Benchmark *b)
{
	for(int64_t mb : {8, 100}) {
		for(int mode : {loadsave_t::binary, loadsave_t::xml, loadsave_t::zipped,
		                loadsave_t::xml_zipped, loadsave_t::bzip2, loadsave_t::xml_bzip2}) {
			for(int buffered : {0, 1}) {
				b->Args({mode, buffered, mb});
			}
		}
	}
	b->ArgNames({"mode", "buffered", "MB"});
}

// The binary modes only: records are read value by value in XML.
void record_args(benchmark::internal::Benchmark *b)
{
	for(int64_t mb : {8, 100}) {
		for(int mode : {loadsave_t::binary, loadsave_t::zipped, loadsave_t::bzip2}) {
			for(int buffered : {0, 1}) {
				b->Args({mode, buffered, mb});
			}
		}
	}
	b->ArgNames({"mode", "buffered", "MB"});
}

// Buffered bzip2 files, read with the game set to one thread.
void one_thread_args(benchmark::internal::Benchmark *b)
{
	for(int64_t mb : {8, 100}) {
		for(int mode : {loadsave_t::bzip2, loadsave_t::xml_bzip2}) {
			b->Args({mode, 1, mb});
		}
	}
	b->ArgNames({"mode", "buffered", "MB"});
}

} // namespace

BENCHMARK(BM_StreamWrite)->Apply(stream_args)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StreamRead)->Apply(stream_args)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StreamReadOneThread)->Apply(one_thread_args)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StreamWriteRecords)->Apply(record_args)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StreamReadRecords)->Apply(record_args)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibCompress)->Arg(8)->Arg(100)->ArgName("MB")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZlibDecompress)->Arg(8)->Arg(100)->ArgName("MB")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Bzip2Compress)->Arg(8)->Arg(100)->ArgName("MB")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Bzip2Decompress)->Arg(8)->Arg(100)->ArgName("MB")->Unit(benchmark::kMillisecond)->Iterations(1);
