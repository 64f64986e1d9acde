// The test executables' precompiled header: the program's, plus GoogleTest.
#pragma once
#include "precompiled.h"

#include <gtest/gtest.h>
