#include "GenerationRun.h"
