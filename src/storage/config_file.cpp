#include "storage/config_file.h"
