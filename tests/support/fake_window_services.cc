// The recording stand-in of the window layer.

#include "support/fake_window_services.h"


fake_window_services_t::fake_window_services_t() :
	previous(&window_services())
{
	set_window_services(this);
}


fake_window_services_t::~fake_window_services_t()
{
	set_window_services(previous);
}


void fake_window_services_t::open_info_window(obj_t *obj)
{
	if(on_open_info_window) {
		on_open_info_window(obj);
	}
}


void fake_window_services_t::open_stop_window(const halthandle_t &halt)
{
	if(on_open_stop_window) {
		on_open_stop_window(halt);
	}
}


void fake_window_services_t::open_factory_window(fabrik_t *fab)
{
	if(on_open_factory_window) {
		on_open_factory_window(fab);
	}
}


void fake_window_services_t::open_city_window(stadt_t *city)
{
	if(on_open_city_window) {
		on_open_city_window(city);
	}
}


void fake_window_services_t::open_label_window(label_t *label)
{
	if(on_open_label_window) {
		on_open_label_window(label);
	}
}


void fake_window_services_t::open_convoi_window(convoi_t *cnv)
{
	if(on_open_convoi_window) {
		on_open_convoi_window(cnv);
	}
}


void fake_window_services_t::open_schedule_window(convoi_t *cnv)
{
	if(on_open_schedule_window) {
		on_open_schedule_window(cnv);
	}
}


void fake_window_services_t::open_line_window(player_t *owner, const linehandle_t &line)
{
	if(on_open_line_window) {
		on_open_line_window(owner, line);
	}
}


void fake_window_services_t::open_finance_window(player_t *player)
{
	if(on_open_finance_window) {
		on_open_finance_window(player);
	}
}


void fake_window_services_t::open_password_window(player_t *player)
{
	if(on_open_password_window) {
		on_open_password_window(player);
	}
}


void fake_window_services_t::open_road_options(player_t *player, tool_build_way_t *tool, bool with_cityroad_flag)
{
	if(on_open_road_options) {
		on_open_road_options(player, tool, with_cityroad_flag);
	}
}


void fake_window_services_t::open_height_options(player_t *player, tool_build_way_t *tool)
{
	if(on_open_height_options) {
		on_open_height_options(player, tool);
	}
}


toolbar_window_t *fake_window_services_t::create_toolbar_window(const char *title, const char *help_file,
	uint32 toolbar_index, bool allow_break)
{
	return on_create_toolbar_window ? on_create_toolbar_window(title, help_file, toolbar_index, allow_break) : nullptr;
}


void fake_window_services_t::close_object_windows(obj_t *obj)
{
	if(on_close_object_windows) {
		on_close_object_windows(obj);
	}
}


void fake_window_services_t::close_windows_of(const void *magic)
{
	if(on_close_windows_of) {
		on_close_windows_of(magic);
	}
}


void fake_window_services_t::close_schedule_window(const schedule_t *s)
{
	if(on_close_schedule_window) {
		on_close_schedule_window(s);
	}
}


void fake_window_services_t::close_tool_options(const tool_build_way_t *tool)
{
	if(on_close_tool_options) {
		on_close_tool_options(tool);
	}
}


void fake_window_services_t::destroy_all_windows()
{
	if(on_destroy_all_windows) {
		on_destroy_all_windows();
	}
}


void fake_window_services_t::show_info_window(const char *text, bool timed)
{
	if(on_show_info_window) {
		on_show_info_window(text, timed);
	}
}


void fake_window_services_t::show_help_text(const char *text, uint32 magic)
{
	if(on_show_help_text) {
		on_show_help_text(text, magic);
	}
}


void fake_window_services_t::show_news_window(const char *text, koord pos, image_id image, uint32 display_color, bool timed)
{
	if(on_show_news_window) {
		on_show_news_window(text, pos, image, display_color, timed);
	}
}


void fake_window_services_t::show_bankruptcy(const char *text)
{
	if(on_show_bankruptcy) {
		on_show_bankruptcy(text);
	}
}


void fake_window_services_t::show_tool_error(const char *text)
{
	if(on_show_tool_error) {
		on_show_tool_error(text);
	}
}


void fake_window_services_t::show_script_error(ptrdiff_t magic, const char *text, const char *title)
{
	if(on_show_script_error) {
		on_show_script_error(magic, text, title);
	}
}


void fake_window_services_t::show_static_tooltip(const char *text)
{
	if(on_show_static_tooltip) {
		on_show_static_tooltip(text);
	}
}


void fake_window_services_t::update_company_list()
{
	if(on_update_company_list) {
		on_update_company_list();
	}
}


void fake_window_services_t::rotate_windows(sint16 new_ysize)
{
	if(on_rotate_windows) {
		on_rotate_windows(new_ysize);
	}
}


uint32 fake_window_services_t::count_windows() const
{
	return on_count_windows ? on_count_windows() : 0;
}


bool fake_window_services_t::rdwr_windows(loadsave_t *file)
{
	if(!on_rdwr_windows) {
		return false;
	}
	on_rdwr_windows(file);
	return true;
}


void fake_window_services_t::flush_windows(double cash)
{
	if(on_flush_windows) {
		on_flush_windows(cash);
	}
}


bool fake_window_services_t::theme_text_color(theme_text_t which, system_color_t &colour) const
{
	if(!on_theme_text_color) {
		return false;
	}
	colour = on_theme_text_color(which);
	return true;
}
