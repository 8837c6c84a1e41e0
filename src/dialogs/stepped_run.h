// What the Checksums, Statistics and Strings dialogs share for a long range: the run goes in
// steps from a timer, each tick stepping until its time budget is spent, while a progress bar
// moves and Cancel stops it.
#pragma once

#include <windows.h>

namespace orvel {

constexpr UINT_PTR kStepTimerId = 1;
constexpr UINT kStepPeriodMs = 10;

// Shows or hides the progress bar and Cancel; hiding moves a focus on Cancel to Close.
void ShowStepProgress(HWND dialog, int barId, int cancelId, bool shown);
// The bar at 0 of 100 with Cancel, the dialog shown (the dialog manager would show it only
// once its queue first runs empty, which the timer would put off), and the step timer started.
void StartStepProgress(HWND dialog, int barId, int cancelId);

// Calls step (which returns whether work remains) until it is done or budgetMs have passed,
// at least once.
template <typename Step>
void StepForBudget(unsigned budgetMs, Step&& step) {
  const ULONGLONG start = GetTickCount64();
  while (step() && GetTickCount64() - start < budgetMs) {
  }
}

}  // namespace orvel
