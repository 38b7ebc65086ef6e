#include "IniStore.h"
