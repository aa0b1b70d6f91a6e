#ifndef SCRIPT_API_FUNCTION_H
#define SCRIPT_API_FUNCTION_H

// Registration of native functions as script functions and methods. A
// native function with native parameter and result types becomes a native
// closure whose one free variable holds the function pointer; every call
// reads the arguments through their params and pushes the result through
// the result's param. The argument count and the type mask the engine checks
// before each call, and the signature written to the API type log, are
// derived from the function type once, at registration.

#include "api_param.h"

#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace script_api {

// --- the API type log ------------------------------------------------------

// Opens "squirrel_types_<suffix>.awk" (replacing it) when the log level is
// above 1; best effort.
void start_squirrel_type_logging(const char *suffix);
void end_squirrel_type_logging();
// The class name that entries logged under "void" are given.
void set_squirrel_type_class(const char *name);
// One entry while the log is open; `classname` "void" stands for the
// class being registered.
void log_squirrel_type(const std::string &classname, const char *name, const std::string &signature);

// Stores the value on top under the key below it in the table or class
// below that, popping both. A refused slot (a locked class) is logged.
void new_slot_checked(HSQUIRRELVM vm, const char *name, bool is_static);

// A hand-written native function that reads the stack itself: not logged.
void register_function(HSQUIRRELVM vm, SQFUNCTION fn, const char *name, SQInteger nparams, const char *typemask,
                       bool is_static = false);

// --- values bound to the last parameters -------------------------------------

template<class... V>
struct freevariable_base {
	std::tuple<V...> values;
	explicit freevariable_base(V... v) : values(v...) {}
	static constexpr size_t count = sizeof...(V);

	// Pushes the values last first; the number pushed.
	SQInteger push_reverse(HSQUIRRELVM vm) const
	{
		return push_from<sizeof...(V)>(vm);
	}

private:
	template<size_t N>
	SQInteger push_from(HSQUIRRELVM vm) const
	{
		if constexpr(N == 0) {
			return 0;
		}
		else {
			using T = std::tuple_element_t<N - 1, std::tuple<V...>>;
			const SQInteger pushed = param_of<T>::push(vm, std::get<N - 1>(values)) == 1 ? 1 : 0;
			return pushed + push_from<N - 1>(vm);
		}
	}
};

template<class A> struct freevariable : freevariable_base<A> {
	explicit freevariable(A a) : freevariable_base<A>(a) {}
};
template<class A, class B> struct freevariable2 : freevariable_base<A, B> {
	freevariable2(A a, B b) : freevariable_base<A, B>(a, b) {}
};
template<class A, class B, class C> struct freevariable3 : freevariable_base<A, B, C> {
	freevariable3(A a, B b, C c) : freevariable_base<A, B, C>(a, b, c) {}
};

// --- function types ----------------------------------------------------------

template<class F> struct func_traits;

template<class R, class... A>
struct func_traits<R (*)(A...)> {
	using result = R;
	using args = std::tuple<A...>;
	using object = void;
	static constexpr bool member = false;
};
template<class R, class X, class... A>
struct func_traits<R (X::*)(A...)> {
	using result = R;
	using args = std::tuple<A...>;
	using object = X;
	static constexpr bool member = true;
};
template<class R, class X, class... A>
struct func_traits<R (X::*)(A...) const> {
	using result = R;
	using args = std::tuple<A...>;
	using object = const X;
	static constexpr bool member = true;
};

// The param that finds the object of a member function.
template<class X>
using object_param = param<std::remove_const_t<X> *>;


template<class R>
std::string result_type_name()
{
	if constexpr(std::is_void_v<R>) {
		return "void";
	}
	else {
		return param_of<R>::squirrel_type();
	}
}

// Counts, masks and signature texts of a function type.
template<class F>
struct func_signature_t {
	using traits = func_traits<F>;
	using args = typename traits::args;
	static constexpr size_t n = std::tuple_size_v<args>;

	// The masks of the parameters from `first` on, written one after the
	// other (the engine starts a new entry after a complete one).
	static std::string get_param_typemask(size_t first = 0) { return masks(first, std::make_index_sequence<n>()); }

	static std::string get_typemask(bool method_flag)
	{
		if constexpr(traits::member) {
			return std::string(object_param<typename traits::object>::typemask()) + get_param_typemask();
		}
		else {
			return (method_flag ? std::string() : std::string(".")) + get_param_typemask();
		}
	}

	// The comma-separated type names of `count` parameters from `first` on.
	static std::string get_param_squirrel_type(size_t first, size_t count)
	{
		return names(first, count, std::make_index_sequence<n>());
	}

	// "result(param, ...)" without the receiver (method flag) and without
	// the last k parameters.
	static std::string get_squirrel_type(bool method_flag, size_t k)
	{
		const size_t skip = traits::member ? 0 : (method_flag ? 1 : 0);
		const long m = (long)n - (long)skip - (long)k;
		std::string r = result_type_name<typename traits::result>();
		if(m <= 0) {
			return r + "()";
		}
		return r + "(" + get_param_squirrel_type(skip, (size_t)m) + ")";
	}

	static SQInteger get_nparams(bool method_flag, size_t k)
	{
		if constexpr(traits::member) {
			return (SQInteger)(n + 1 - k);
		}
		else {
			return (SQInteger)(n + 1 - (method_flag ? 1 : 0) - k);
		}
	}

	// The log class: the receiver's type name, or "void" for the open class.
	static std::string get_log_class(bool method_flag)
	{
		if constexpr(traits::member) {
			return object_param<typename traits::object>::squirrel_type();
		}
		else if constexpr(n > 0) {
			if(method_flag) {
				return param_of<std::tuple_element_t<0, args>>::squirrel_type();
			}
		}
		return "void";
	}

private:
	template<size_t... I>
	static std::string masks(size_t first, std::index_sequence<I...>)
	{
		std::string s;
		(void)first;
		((I >= first ? (void)(s += param_of<std::tuple_element_t<I, args>>::typemask()) : (void)0), ...);
		return s;
	}
	template<size_t... I>
	static std::string names(size_t first, size_t count, std::index_sequence<I...>)
	{
		std::string s;
		auto add = [&](size_t i, const std::string &name) {
			if(i >= first && i < first + count) {
				if(!s.empty()) {
					s += ", ";
				}
				s += name;
			}
		};
		(add(I, param_of<std::tuple_element_t<I, args>>::squirrel_type()), ...);
		(void)add;
		return s;
	}
};

// --- the call -------------------------------------------------------------------

// What the closure's free variable holds.
template<class F>
struct function_holder_t {
	F f;
	bool method_flag;
};

template<class F>
struct embed_call_t {
	using traits = func_traits<F>;
	using args = typename traits::args;
	using R = typename traits::result;
	static constexpr size_t n = std::tuple_size_v<args>;

	static SQInteger call_function(HSQUIRRELVM vm, F f, bool method_flag)
	{
		return call(vm, f, method_flag, std::make_index_sequence<n>());
	}

private:
	template<class T>
	static std::remove_cvref_t<T> read(HSQUIRRELVM vm, SQInteger index)
	{
		return param_of<T>::get(vm, index);
	}

	template<class CALL>
	static SQInteger push_result(HSQUIRRELVM vm, CALL &&call)
	{
		if constexpr(std::is_void_v<R>) {
			call();
			return 0;
		}
		else {
			return param_of<R>::push(vm, call());
		}
	}

	template<size_t... I>
	static SQInteger call(HSQUIRRELVM vm, F f, bool method_flag, std::index_sequence<I...>)
	{
		if constexpr(traits::member) {
			using X = typename traits::object;
			X *obj = object_param<X>::get(vm, 1);
			if(!obj) {
				return -1;
			}
			std::tuple<std::remove_cvref_t<std::tuple_element_t<I, args>>...> a{
				read<std::tuple_element_t<I, args>>(vm, (SQInteger)I + 2)...};
			return push_result(vm, [&]() -> decltype(auto) { return (obj->*f)(std::get<I>(std::move(a))...); });
		}
		else {
			const SQInteger shift = method_flag ? 1 : 0;
			std::tuple<std::remove_cvref_t<std::tuple_element_t<I, args>>...> a{
				read<std::tuple_element_t<I, args>>(vm, (SQInteger)I + 2 - shift)...};
			if constexpr(n > 0) {
				using A1 = std::remove_cvref_t<std::tuple_element_t<0, args>>;
				if constexpr(std::is_pointer_v<A1>) {
					// A receiver whose object is gone fails with the
					// lookup's message.
					if(method_flag && std::get<0>(a) == nullptr) {
						return -1;
					}
				}
			}
			return push_result(vm, [&]() -> decltype(auto) { return f(std::get<I>(std::move(a))...); });
		}
	}
};

// The body of every closure made by register_method for F.
template<class F>
SQInteger generic_squirrel_callback(HSQUIRRELVM vm)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getuserdata(vm, -1, &up, nullptr)) || !up) {
		return sq_raise_error(vm, "native function holder missing");
	}
	function_holder_t<F> holder;
	memcpy(&holder, up, sizeof(holder));
	return embed_call_t<F>::call_function(vm, holder.f, holder.method_flag);
}

namespace detail {

// Pushes the name and the holder, leaving them for the closure.
template<class F>
void push_holder(HSQUIRRELVM vm, F f, const char *name, bool method_flag)
{
	sq_pushstring(vm, name, -1);
	function_holder_t<F> holder{f, method_flag};
	SQUserPointer up = sq_newuserdata(vm, sizeof(holder));
	memcpy(up, &holder, sizeof(holder));
}

template<class F>
void finish_registration(HSQUIRRELVM vm, const char *name, bool method_flag, size_t k, bool is_static)
{
	using sig = func_signature_t<F>;
	sq_setnativeclosurename(vm, -1, name);
	sq_setparamscheck(vm, sig::get_nparams(method_flag, k), sig::get_typemask(method_flag).c_str());
	new_slot_checked(vm, name, is_static);
	log_squirrel_type(sig::get_log_class(method_flag), name, sig::get_squirrel_type(method_flag, k));
}

} // namespace detail

// Registers a plain or member function under `name` in the table or class
// on top of the stack. With the method flag, a plain function's first
// parameter receives the receiver `this`; without it the receiver is
// ignored. Member functions always take the receiver as their object.
template<class F>
void register_method(HSQUIRRELVM vm, F f, const char *name, bool method_flag = false, bool is_static = false)
{
	detail::push_holder(vm, f, name, method_flag);
	sq_newclosure(vm, &generic_squirrel_callback<F>, 1);
	detail::finish_registration<F>(vm, name, method_flag, 0, is_static);
}

// As register_method, with the holder's values bound to the last
// parameters of f.
template<class F, class FV>
void register_method_fv(HSQUIRRELVM vm, F f, const char *name, const FV &freevariables, bool method_flag = false,
                        bool is_static = false)
{
	detail::push_holder(vm, f, name, method_flag);
	const SQInteger pushed = freevariables.push_reverse(vm);
	sq_newclosure(vm, &generic_squirrel_callback<F>, (SQUnsignedInteger)(1 + pushed));
	detail::finish_registration<F>(vm, name, method_flag, FV::count, is_static);
}

// "is_valid" of the open class: whether the object at the receiver can be
// found.
template<class T>
SQInteger is_ptr_valid(HSQUIRRELVM vm)
{
	const bool valid = param<T>::get(vm, 1) != nullptr;
	// A failed lookup is the answer, not an error.
	sq_reseterror(vm);
	sq_pushbool(vm, valid);
	return 1;
}

template<class T>
void export_is_valid(HSQUIRRELVM vm)
{
	register_function(vm, &is_ptr_valid<T>, "is_valid", 1, "t|x|y");
	log_squirrel_type(param<T>::squirrel_type(), "is_valid", "bool()");
}

// Release hook of instances whose native pointer owns a T.
template<class T>
SQInteger command_release_hook(SQUserPointer p, SQInteger)
{
	delete static_cast<T *>(p);
	return 1;
}

// Bodies of the `_nexti` functions of list classes: from the previous index
// on top (null at the start) to the next one below `count`, or null.
SQInteger generic_get_next(HSQUIRRELVM vm, uint32 count);
SQInteger generic_get_next_f(HSQUIRRELVM vm, uint32 count, sint32 (*next)(sint32 previous));

} // namespace script_api

#endif
