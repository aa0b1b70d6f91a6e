#ifndef GUI_COMPONENTS_ACTION_LISTENER_H
#define GUI_COMPONENTS_ACTION_LISTENER_H

// Components report user actions to listeners, usually their window. The
// listener attached last is asked first; asking stops at the first that
// handled the action.

#include "../../tpl/slist_tpl.h"
#include "gui_component.h"

class gui_action_creator_t;


class action_listener_t
{
public:
	virtual ~action_listener_t() {}

	// `comp` reports an action with `value` (what the value means is the
	// reporting component's own). True: handled, no further listener is
	// asked.
	virtual bool action_triggered(gui_action_creator_t *comp, value_t value) = 0;
};


// The second base of every component that reports actions. The listeners
// are not owned.
class gui_action_creator_t
{
public:
	void attach_listener(action_listener_t *l) { listeners.insert(l); }

	// Hands this component and the value to the listeners, newest first,
	// until one of them handles it.
	void notify_listeners(value_t v)
	{
		for(action_listener_t *l : listeners) {
			if(l->action_triggered(this, v)) {
				return;
			}
		}
	}

private:
	slist_tpl<action_listener_t *> listeners;
};

#endif
