/*
 * Passes once core/grid.h compiles and the test program links and runs.
 */
#include <gtest/gtest.h>
#include "core/grid.h"
TEST(Smoke, Grid) { SUCCEED(); }
