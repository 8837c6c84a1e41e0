// The messages of recovery at open.
#include <string>

#include "files/journaled_save.h"
#include "grid/user_message.h"

namespace orvel {

// Builds one text according to result.kind and shows it in a single warning box. The kinds that
// return early show nothing, and the result is only read, never changed.
void ReportRecovery(const RecoveryResult& result) {
  std::string text;
  // Appends to text, so a case must assign its opening sentence before calling this; a later
  // assignment would wipe the reason out. It uses the error stored in the result, not the thread's
  // current last error.
  const auto reason = [&result, &text] {
    const std::string why = SystemReason(result.error);
    // An empty reason adds nothing, not even the line break, so the message has no blank line.
    if (!why.empty()) text += "\n" + why;
  };
  switch (result.kind) {
    case RecoveryResult::Kind::kNone:
    case RecoveryResult::Kind::kCleanedUp:
      return;
    case RecoveryResult::Kind::kRestoredOld:
      text = "The last save of this file did not finish. The file was restored to what it held "
             "before that save:\n" + result.file;
      break;
    case RecoveryResult::Kind::kCompletedNew:
      text = "The last save of this file did not finish. It has now been completed, and the "
             "file holds what was saved:\n" + result.file;
      break;
    case RecoveryResult::Kind::kKept:
      text = "A save journal was found beside this file, but it is damaged or does not belong "
             "to the file, so it was not used. The file may hold a save that did not finish:\n" +
             result.file + "\nThe journal is kept as:\n" + result.journal;
      break;
    case RecoveryResult::Kind::kSetAside:
      text = "The last save of this file did not finish, and the file was changed after that, "
             "so the save was not applied. The file is kept as it is:\n" + result.file;
      // Both branches print result.journal; the flag decides only how that path is described, and
      // the system's reason follows only when the move failed.
      if (result.setAside) {
        text += "\nThe save's journal is set aside as:\n" + result.journal;
      } else {
        text += "\nThe save's journal could not be set aside, and is kept as:\n" + result.journal;
        reason();
      }
      // Without this test an empty path would leave a heading with nothing under it.
      if (!result.copy.empty())
        text += "\nWhat that save was writing is kept as:\n" + result.copy;
      break;
    case RecoveryResult::Kind::kFailed:
      text = "The last save of this file did not finish, and the file could not be put back "
             "in order:\n" + result.file;
      reason();
      text += "\nThe journal is kept as:\n" + result.journal;
      text += "\nThe file is opened read-only until an open can put it in order.";
      break;
  }
  ShowUserMessage(text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
}

}  // namespace orvel
