#include "Wrap.h"
