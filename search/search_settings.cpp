#include "search/search_settings.h"

namespace tolvex {

int check_extension = 4;
int onerep_extension = 3;
int mate_extension = 3;
int null_depth_min = 12;
int null_depth_max = 16;
int reduce_mindepth = 4;
int reduce_value = 4;

int tb_swindle_root = 0;
int tb_root_untrusted = 0;
int trojan_check_previous = 0;

}  // namespace tolvex
