#include "dropfiles/numbers.h"
