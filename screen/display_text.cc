#include "screen/display_text.h"
