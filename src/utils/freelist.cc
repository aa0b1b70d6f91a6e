#include "freelist.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "../kelmem.h"

namespace {

struct free_node_t { free_node_t *next; };

// Free list heads indexed by class size / 4 (index 2 .. 32 used).
constexpr size_t MAX_POOLED = 128;
free_node_t *free_lists[MAX_POOLED / 4 + 1];

// Every chunk starts with a link to the chunk taken before it.
struct chunk_t { chunk_t *prev; };
chunk_t *chunk_list = nullptr;
size_t chunks = 0;

std::mutex freelist_mutex;

constexpr size_t CHUNK_NODE_BYTES = 32764;

size_t round_size(size_t size)
{
	if(size <= 8) {
		return 8;
	}
	return (size + 3) & ~(size_t)3;
}

}


size_t freelist_t::size_class(size_t size)
{
	const size_t s = round_size(size);
	return s <= MAX_POOLED ? s : 0;
}


size_t freelist_t::chunk_count()
{
	std::lock_guard<std::mutex> lock(freelist_mutex);
	return chunks;
}


void *freelist_t::gimme_node(size_t size)
{
	if(size == 0) {
		return nullptr;
	}
	const size_t s = round_size(size);
	std::lock_guard<std::mutex> lock(freelist_mutex);
	if(s > MAX_POOLED) {
		return xmalloc(s);
	}
	free_node_t *&list = free_lists[s / 4];
	if(list == nullptr) {
		const size_t n = CHUNK_NODE_BYTES / s;
		char *mem = static_cast<char *>(xmalloc(sizeof(chunk_t) + n * s));
		chunk_t *chunk = reinterpret_cast<chunk_t *>(mem);
		chunk->prev = chunk_list;
		chunk_list = chunk;
		chunks++;
		// Thread the nodes so that the first node of the chunk is handed out first.
		char *nodes = mem + sizeof(chunk_t);
		for(size_t i = 0; i < n; i++) {
			free_node_t *node = reinterpret_cast<free_node_t *>(nodes + i * s);
			node->next = (i + 1 < n) ? reinterpret_cast<free_node_t *>(nodes + (i + 1) * s) : nullptr;
		}
		list = reinterpret_cast<free_node_t *>(nodes);
	}
	free_node_t *node = list;
	list = node->next;
	return node;
}


void freelist_t::putback_node(size_t size, void *p)
{
	if(size == 0 || p == nullptr) {
		return;
	}
	const size_t s = round_size(size);
	std::lock_guard<std::mutex> lock(freelist_mutex);
	if(s > MAX_POOLED) {
		guarded_free(p);
		return;
	}
	free_node_t *node = static_cast<free_node_t *>(p);
	node->next = free_lists[s / 4];
	free_lists[s / 4] = node;
}


void freelist_t::free_all_nodes()
{
	printf("freelist_t::free_all_nodes(): frees all list memory\n");
	while(chunk_list) {
		chunk_t *prev = chunk_list->prev;
		printf("freelist_t::free_all_nodes(): free node %p (next %p)\n", (void *)chunk_list, (void *)prev);
		guarded_free(chunk_list);
		chunk_list = prev;
	}
	chunks = 0;
	printf("freelist_t::free_all_nodes(): zeroing\n");
	for(free_node_t *&list : free_lists) {
		list = nullptr;
	}
	printf("freelist_t::free_all_nodes(): ok\n");
}
