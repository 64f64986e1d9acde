#include "benchsim/benchsim.h"
