// Container throughput at the sizes the game meets: translation and registry
// tables of about 20,000 names, long vectors, route-search heaps, a town's
// 256 x 256 destination map, and the weighted draws of towns and buildings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tpl/binary_heap_tpl.h"
#include "tpl/hashtable_tpl.h"
#include "tpl/sparse_tpl.h"
#include "tpl/vector_tpl.h"
#include "tpl/weighted_vector_tpl.h"

namespace {

const std::vector<std::string> &names()
{
	static std::vector<std::string> list;
	if(list.empty()) {
		char buf[32];
		for(int i = 0; i < 20000; i++) {
			snprintf(buf, sizeof(buf), "obj_%05d_%d", i, (i * 7919) % 113);
			list.push_back(buf);
		}
	}
	return list;
}


void BM_HashtablePut(benchmark::State &state)
{
	const std::vector<std::string> &keys = names();
	for(auto _ : state) {
		stringhashtable_tpl<int> t;
		for(size_t i = 0; i < keys.size(); i++) {
			t.put(keys[i].c_str(), (int)i);
		}
		benchmark::DoNotOptimize(t.get_count());
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_HashtablePut);


void BM_HashtableGet(benchmark::State &state)
{
	const std::vector<std::string> &keys = names();
	stringhashtable_tpl<int> t;
	for(size_t i = 0; i < keys.size(); i++) {
		t.put(keys[i].c_str(), (int)i);
	}
	for(auto _ : state) {
		long sum = 0;
		for(const std::string &k : keys) {
			sum += t.get(k.c_str());
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_HashtableGet);


void BM_VectorAppend(benchmark::State &state)
{
	const uint32 n = (uint32)state.range(0);
	for(auto _ : state) {
		vector_tpl<uint32> v;
		for(uint32 i = 0; i < n; i++) {
			v.append(i);
		}
		benchmark::DoNotOptimize(v.get_count());
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VectorAppend)->Arg(1 << 20);


void BM_HeapPushPop(benchmark::State &state)
{
	const uint32 n = (uint32)state.range(0);
	binary_heap_tpl<uint32> h;
	for(auto _ : state) {
		uint32 x = 12345;
		for(uint32 i = 0; i < n; i++) {
			x = x * 1103515245u + 12345u;
			h.insert(x >> 8);
		}
		uint32 last = 0;
		while(!h.empty()) {
			last = h.pop();
		}
		benchmark::DoNotOptimize(last);
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HeapPushPop)->Arg(1 << 16);


// A month of a town's destination marks: `n` marks on a 256 x 256 table,
// scattered over the rows (a cell marked again only changes its colour),
// then the table cleared as the month change does.
void BM_SparseMarks(benchmark::State &state)
{
	const uint32 n = (uint32)state.range(0);
	sparse_tpl<uint16> s(koord(256, 256));
	for(auto _ : state) {
		uint32 x = 12345;
		for(uint32 i = 0; i < n; i++) {
			x = x * 1103515245u + 12345u;
			s.set_unsafe(koord((sint16)((x >> 8) & 255), (sint16)((x >> 16) & 255)), (uint16)(171 + (x >> 30)));
		}
		benchmark::DoNotOptimize(s.get_data_count());
		s.clear();
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SparseMarks)->Arg(200)->Arg(4000);


// Weighted draws from `n` elements of weights 1 to 16 (16: a world's towns,
// 300: a town's buildings), each weight drawn by a fixed sequence.
void BM_WeightedPick(benchmark::State &state)
{
	const uint32 n = (uint32)state.range(0);
	weighted_vector_tpl<uint32> v;
	for(uint32 i = 0; i < n; i++) {
		v.append(i, 1 + (i * 7) % 16);
	}
	const uint32 total = v.get_sum_weight();
	for(auto _ : state) {
		uint32 x = 12345;
		uint32 sum = 0;
		for(uint32 i = 0; i < 1000; i++) {
			x = x * 1103515245u + 12345u;
			sum += v.at_weight((x >> 8) % total);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WeightedPick)->Arg(16)->Arg(300);

}
