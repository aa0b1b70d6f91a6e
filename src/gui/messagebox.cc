// Message boxes: the news window with its title colour and text.

#include "messagebox.h"

#include "../dataobj/translator.h"


news_window::news_window(const char *text_par, uint32 titlecolor_par) :
	gui_frame_t(translator::translate("Meldung")),
	titlecolor(titlecolor_par),
	text(translator::translate(text_par))
{
}
