// The registration tables of the default delegates of the value types. Each
// ends with a record whose name is null.

#include "sqstate.h"

#define SQ_END_OF_TABLE { nullptr, nullptr, 0, nullptr }

const SQRegFunction SQSharedState::_table_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_array_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_string_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_number_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_generator_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_closure_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_thread_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_class_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_instance_default_delegate_funcz[] = { SQ_END_OF_TABLE };
const SQRegFunction SQSharedState::_weakref_default_delegate_funcz[] = { SQ_END_OF_TABLE };
