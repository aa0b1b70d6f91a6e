#ifndef TESTS_SQUIRREL_SQTEST_ENV_H
#define TESTS_SQUIRREL_SQTEST_ENV_H

// A shared state of the script engine for tests of the engine's objects.

#include "squirrel/squirrel/sqobject.h"
#include "squirrel/squirrel/sqstate.h"
#include "squirrel/squirrel/sqstring.h"
#include "squirrel/squirrel/sqtable.h"
#include "squirrel/squirrel/sqvm.h"

#include <gtest/gtest.h>

#include <string>

class SqStateTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ss = sq_new_object<SQSharedState>();
		ss->Init();
	}
	void TearDown() override { sq_delete_object(ss); }

	SQObjectPtr str(const std::string &s) { return SQObjectPtr(SQString::Create(ss, s.data(), SQInteger(s.size()))); }
	SQObjectPtr table(SQInteger size = 0) { return SQObjectPtr(SQTable::Create(ss, size)); }

	// Number of collectable objects on the state's chain.
	SQInteger chain_length() const
	{
		SQInteger n = 0;
		for(SQCollectable *c = ss->_gc_chain; c; c = c->_next) {
			n++;
		}
		return n;
	}

	SQSharedState *ss = nullptr;
};

// A shared state with its root VM, as the host interface sets them up.
class SqVmTest : public SqStateTest {
protected:
	void SetUp() override
	{
		SqStateTest::SetUp();
		vm = sq_new_object<SQVM>(ss);
		ss->_root_vm = vm;
		vm->Init(nullptr, 64);
	}

	SQTable *root() { return _table(vm->_root_table); }
	std::string last_error() const
	{
		return sq_type(vm->_last_error) == OT_STRING ? std::string(_stringval(vm->_last_error)) : std::string("<none>");
	}

	SQVM *vm = nullptr;
};

#endif
