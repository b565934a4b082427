#include "serial/com.h"
