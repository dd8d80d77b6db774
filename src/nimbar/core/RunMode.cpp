/*
 * Holds the shared mode bit, which starts as 1 << 0, the bit of mode 0.
 */
#include "nimbar/core/RunMode.h"

int runModeBit = 1;
