#ifndef TPL_REORDER_TPL_H
#define TPL_REORDER_TPL_H

// Puts the entries of a weighted list back into an order read from a file,
// given by the keys of the entries (positions). Entries the order does not
// name, or names more often than they occur, keep their own order behind
// the named ones, so the result never depends on the key's hash order.

#include <unordered_map>

#include "vector_tpl.h"
#include "weighted_vector_tpl.h"

// `key_of(entry, key)` sets the key of an entry and answers whether it has
// one (entries without a key stay behind).
template<class T, class K, class KeyOf>
void reorder_by_keys(weighted_vector_tpl<T> &list, const vector_tpl<K> &order, KeyOf key_of)
{
	if(order.empty()) {
		return;
	}
	std::unordered_map<K, vector_tpl<uint32>> at;
	for(uint32 i = 0; i < list.get_count(); i++) {
		K key;
		if(key_of(list[i], key)) {
			at[key].append(i);
		}
	}
	vector_tpl<bool> taken(list.get_count());
	for(uint32 i = 0; i < list.get_count(); i++) {
		taken.append(false);
	}
	weighted_vector_tpl<T> ordered(list.get_count());
	for(const K &k : order) {
		const auto found = at.find(k);
		if(found == at.end()) {
			continue;
		}
		for(const uint32 i : found->second) {
			if(!taken[i]) {
				taken[i] = true;
				ordered.append(list[i], list.weight_of(i));
				break;
			}
		}
	}
	for(uint32 i = 0; i < list.get_count(); i++) {
		if(!taken[i]) {
			ordered.append(list[i], list.weight_of(i));
		}
	}
	list = std::move(ordered);
}

#endif
