/*
 * Supplies main for the tests and checks that a window can be created.
 */
#include <windows.h>
#include <gtest/gtest.h>
TEST(Smoke, CreatesWindow) {
  // STATIC is a system class, needing no RegisterClass.
  HWND w = CreateWindowExA(0, "STATIC", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  DestroyWindow(w);
}
int main(int argc, char** argv) { testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS(); }
