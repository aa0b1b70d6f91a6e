// Throughput of the pak loader on one file of many small nodes, as paksets
// hold them (every object a few nodes of some ten to a hundred bytes): the
// nodes of a registered kind, and the same tree under an unknown tag, which
// is skipped.
//
//   bench_pak_loader

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "descriptor/reader/node_payload.h"
#include "descriptor/reader/obj_reader.h"
#include "pakwriter/pak_writer.h"

namespace {

const uint32 TAG_BENCH = obj_tag('B', 'N', 'C', 'H');

// Reads each payload as a family reader does and drops the descriptor again.
class bench_reader_t : public obj_reader_t
{
public:
	static bench_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &payload, obj_node_info_t &) override
	{
		if(!payload.require(4, get_type_name(), 0)) {
			return nullptr;
		}
		benchmark::DoNotOptimize(payload.get_uint32());
		return new obj_desc_t();
	}

	void register_obj(obj_desc_t *&desc) override
	{
		delete_child_array(desc);
		delete desc;
		desc = nullptr;
	}

	obj_type get_type() const override { return (obj_type)TAG_BENCH; }
	const char *get_type_name() const override { return "bench"; }

private:
	bench_reader_t() { register_reader(); }
};

bench_reader_t bench_reader_t::the_instance;


// objects x (one node with 3 children of 40 bytes each).
std::string write_pakset(uint32 objects, uint32 tag)
{
	pak_node_t root = pak_root_node();
	for(uint32 i = 0; i < objects; i++) {
		pak_node_t obj(tag);
		obj.put_u32(i).put_fill(60);
		for(int c = 0; c < 3; c++) {
			pak_node_t child(tag);
			child.put_u32(c).put_fill(36);
			obj.add_child(std::move(child));
		}
		root.add_child(std::move(obj));
	}
	char name[] = "/tmp/kel-bench-pak-XXXXXX";
	const int fd = mkstemp(name);
	if(fd < 0) {
		abort();
	}
	close(fd);
	if(!pak_writer_t::write_file(name, root)) {
		abort();
	}
	return name;
}

void read_pakset(benchmark::State &state, uint32 tag)
{
	const uint32 objects = 16000;
	const std::string path = write_pakset(objects, tag);
	for(auto _ : state) {
		obj_reader_t::read_file(path.c_str());
	}
	state.SetItemsProcessed((int64_t)state.iterations() * objects * 4);
	remove(path.c_str());
}

void BM_ReadNodes(benchmark::State &state)
{
	read_pakset(state, TAG_BENCH);
}

void BM_SkipUnknownNodes(benchmark::State &state)
{
	read_pakset(state, obj_tag('Q', 'Q', 'Q', 'Q'));
}

BENCHMARK(BM_ReadNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkipUnknownNodes)->Unit(benchmark::kMillisecond);

} // namespace
