#ifndef TPL_SLIST_TPL_H
#define TPL_SLIST_TPL_H

// slist_tpl, a singly linked list with nodes from the node pool. It owns
// its nodes, not what pointer elements point to.

#include <new>
#include <typeinfo>
#include <utility>

#include "../keltypes.h"
#include "../utils/freelist.h"
#include "../utils/log.h"

// A singly linked list whose nodes come from the node pool. The list owns its
// nodes and the element values, not what pointer elements point to.
template<class T> class slist_tpl
{
	struct node_t
	{
		node_t *next;
		T data;

		template<class... A> explicit node_t(A &&...args) : next(nullptr), data(std::forward<A>(args)...) {}
	};

public:
	// A position remembers its node and the node before it, so that a new
	// node can be linked in front of it and the node can be unlinked.
	class iterator
	{
	public:
		iterator() : prev(nullptr), cur(nullptr) {}
		T &operator*() const { return cur->data; }
		T *operator->() const { return &cur->data; }
		iterator &operator++()
		{
			prev = cur;
			cur = cur->next;
			return *this;
		}
		bool operator==(const iterator &other) const { return cur == other.cur; }

	private:
		friend class slist_tpl;
		iterator(node_t *p, node_t *c) : prev(p), cur(c) {}
		node_t *prev;
		node_t *cur;
	};

	class const_iterator
	{
	public:
		const_iterator() : cur(nullptr) {}
		const_iterator(const iterator &it) : cur(it.cur) {}
		const T &operator*() const { return cur->data; }
		const T *operator->() const { return &cur->data; }
		const_iterator &operator++()
		{
			cur = cur->next;
			return *this;
		}
		bool operator==(const const_iterator &other) const { return cur == other.cur; }

	private:
		friend class slist_tpl;
		explicit const_iterator(const node_t *c) : cur(c) {}
		const node_t *cur;
	};

	slist_tpl() : first(nullptr), last(nullptr), count(0) {}

	slist_tpl(const slist_tpl &other) : first(nullptr), last(nullptr), count(0)
	{
		for(const T &e : other) {
			append(e);
		}
	}

	slist_tpl(slist_tpl &&other) noexcept : first(other.first), last(other.last), count(other.count)
	{
		other.first = nullptr;
		other.last = nullptr;
		other.count = 0;
	}

	~slist_tpl() { clear(); }

	slist_tpl &operator=(slist_tpl other) noexcept
	{
		std::swap(first, other.first);
		std::swap(last, other.last);
		std::swap(count, other.count);
		return *this;
	}

	// Adds e in front of the first node.
	void insert(T e) { link(nullptr, new_node(std::move(e))); }

	// Adds e behind the last node.
	void append(T e) { link(last, new_node(std::move(e))); }

	// Adds e in front of the node at pos; at the end e becomes the last node.
	// Returns the position of the new node.
	iterator insert(iterator pos, T e)
	{
		node_t *n = new_node(std::move(e));
		link(pos.prev, n);
		return iterator(pos.prev, n);
	}

	// Appends e unless an equal element is present; true when appended.
	bool append_unique(const T &e)
	{
		if(is_contained(e)) {
			return false;
		}
		append(e);
		return true;
	}

	bool is_contained(const T &e) const
	{
		for(const node_t *n = first; n; n = n->next) {
			if(n->data == e) {
				return true;
			}
		}
		return false;
	}

	// Removes the first element equal to e; false when there is none.
	bool remove(const T &e)
	{
		for(iterator it = begin(); it != end(); ++it) {
			if(*it == e) {
				erase(it);
				return true;
			}
		}
		return false;
	}

	// Removes the node at pos and returns the position of the node after it.
	iterator erase(iterator pos)
	{
		node_t *n = pos.cur;
		node_t *next = n->next;
		if(pos.prev) {
			pos.prev->next = next;
		}
		else {
			first = next;
		}
		if(last == n) {
			last = pos.prev;
		}
		count--;
		delete_node(n);
		return iterator(pos.prev, next);
	}

	// Removes the first node and returns its element; an empty list is fatal.
	T remove_first()
	{
		if(first == nullptr) {
			dbg->fatal("slist_tpl<T>::remove_first()", "List of <%s> is empty", typeid(T).name());
		}
		node_t *n = first;
		T e(std::move(n->data));
		first = n->next;
		if(first == nullptr) {
			last = nullptr;
		}
		count--;
		delete_node(n);
		return e;
	}

	// The element of node i, counting from 0 at the first node.
	T &at(uint32 i) { return const_cast<T &>(static_cast<const slist_tpl *>(this)->at(i)); }

	const T &at(uint32 i) const
	{
		if(i >= count) {
			dbg->fatal("slist_tpl<T>::at()", "<%s> index %d is out of bounds", typeid(T).name(), (int)i);
		}
		const node_t *n = first;
		while(i-- > 0) {
			n = n->next;
		}
		return n->data;
	}

	T &front() { return at(0); }
	const T &front() const { return at(0); }

	// Returns every node to the pool, destroying the elements.
	void clear()
	{
		node_t *n = first;
		while(n) {
			node_t *next = n->next;
			delete_node(n);
			n = next;
		}
		first = nullptr;
		last = nullptr;
		count = 0;
	}

	uint32 get_count() const { return count; }
	bool empty() const { return count == 0; }

	iterator begin() { return iterator(nullptr, first); }
	iterator end() { return iterator(last, nullptr); }
	const_iterator begin() const { return const_iterator(first); }
	const_iterator end() const { return const_iterator(nullptr); }

private:
	node_t *first;
	node_t *last;
	uint32 count;

	template<class... A> static node_t *new_node(A &&...args)
	{
		void *p;
		if constexpr(alignof(node_t) > alignof(void *)) {
			// The pool aligns its nodes for pointers only.
			p = ::operator new(sizeof(node_t), std::align_val_t(alignof(node_t)));
		}
		else {
			p = freelist_t::gimme_node(sizeof(node_t));
		}
		return new(p) node_t(std::forward<A>(args)...);
	}

	static void delete_node(node_t *n)
	{
		n->~node_t();
		if constexpr(alignof(node_t) > alignof(void *)) {
			::operator delete(n, std::align_val_t(alignof(node_t)));
		}
		else {
			freelist_t::putback_node(sizeof(node_t), n);
		}
	}

	// Links n behind prev, or as the first node when prev is null.
	void link(node_t *prev, node_t *n)
	{
		if(prev) {
			n->next = prev->next;
			prev->next = n;
		}
		else {
			n->next = first;
			first = n;
		}
		if(n->next == nullptr) {
			last = n;
		}
		count++;
	}
};

#endif
