#include "Substitution.h"
