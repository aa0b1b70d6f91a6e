#ifndef SQUIRREL_SQCLASS_H
#define SQUIRREL_SQCLASS_H

// Script classes and their instances. A class maps member names to indices:
// methods and static values live in the class, fields get one slot in each
// instance. The first instance locks its class and all base classes against
// new fields, because every instance's slots were sized from the class.

#include "sqobject.h"
#include "sqtable.h"

struct SQInstance;

struct SQClassMember {
	SQObjectPtr val;
	SQObjectPtr attrs;
};
typedef sqvector<SQClassMember> SQClassMemberVec;

#define MEMBER_TYPE_METHOD 0x01000000
#define MEMBER_TYPE_FIELD 0x02000000
#define MEMBER_MAX_COUNT 0x00FFFFFF

#define _ismethod(o) (_integer(o) & MEMBER_TYPE_METHOD)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)
#define _make_method_idx(i) ((SQInteger)(MEMBER_TYPE_METHOD | (i)))
#define _make_field_idx(i) ((SQInteger)(MEMBER_TYPE_FIELD | (i)))
#define _member_type(o) (_integer(o) & 0xFF000000)
#define _member_idx(o) (_integer(o) & 0x00FFFFFF)

struct SQClass : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_CLASS;

	static SQClass *Create(SQSharedState *ss, SQClass *base);
	void Release() override;
	SQObjectType GetType() override { return OT_CLASS; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	bool NewSlot(SQSharedState *ss, const SQObjectPtr &key, const SQObjectPtr &val, bool bstatic);
	bool Get(const SQObjectPtr &key, SQObjectPtr &val);
	SQInteger Next(const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval);
	bool SetAttributes(const SQObjectPtr &key, const SQObjectPtr &val);
	bool GetAttributes(const SQObjectPtr &key, SQObjectPtr &outval);
	// Locks this class and its base chain.
	void Lock();
	SQInstance *CreateInstance();

	SQTable *_members;
	SQClass *_base;
	SQClassMemberVec _defaultvalues;
	SQClassMemberVec _methods;
	SQObjectPtr _metamethods[MT_LAST];
	SQObjectPtr _attributes;
	SQUserPointer _typetag;
	SQRELEASEHOOK _hook;
	bool _locked;
	SQInteger _constructoridx;
	SQInteger _udsize;

	SQClass(SQSharedState *ss, SQClass *base);
	~SQClass() override;
};

struct SQInstance : public SQDelegable {
	static constexpr SQObjectType ObjType = OT_INSTANCE;

	static SQInstance *Create(SQSharedState *ss, SQClass *theclass);
	// A new instance of the same class with copies of this one's slots.
	SQInstance *Clone(SQSharedState *ss);
	void Release() override;
	SQObjectType GetType() override { return OT_INSTANCE; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;
	bool GetMetaMethod(SQVM *v, SQMetaMethod mm, SQObjectPtr &res) override;

	bool Get(const SQObjectPtr &key, SQObjectPtr &val);
	bool Set(const SQObjectPtr &key, const SQObjectPtr &val);
	// The value Get reads for a key (a field of this instance or a method
	// of its class), or null when the class has no such member.
	const SQObject *FindMember(const SQObject &key) const
	{
		const SQObjectPtr *idx = _class && _class->_members ? _class->_members->FindValue(key) : nullptr;
		if(!idx) {
			return nullptr;
		}
		if(_isfield(*idx)) {
			return &_realval(_values[_member_idx(*idx)]);
		}
		return &_class->_methods[SQUnsignedInteger(_member_idx(*idx))].val;
	}
	// The slot Set writes for a key, or null when the key names no field.
	SQObjectPtr *FindField(const SQObject &key)
	{
		const SQObjectPtr *idx = _class && _class->_members ? _class->_members->FindValue(key) : nullptr;
		return idx && _isfield(*idx) ? &_values[_member_idx(*idx)] : nullptr;
	}
	bool InstanceOf(SQClass *trg) const;

	SQClass *_class;
	SQUserPointer _userpointer;
	SQRELEASEHOOK _hook;
	SQInteger _memsize;
	SQObjectPtr _values[1];  // one per field of the class, at least one

	SQInstance(SQSharedState *ss, SQClass *c, SQInteger memsize);
	SQInstance(SQSharedState *ss, SQInstance *i, SQInteger memsize);
	~SQInstance() override;

	// Size of an instance block for the class, user-data area included.
	static SQUnsignedInteger BlockSize(const SQClass *c);

private:
	void Init(SQSharedState *ss);
};

#endif
