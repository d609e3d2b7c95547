// FileFailureCause.cpp - the cause told in a failure text of writing a file, in Russian.
#include "app/FileFailureCause.h"

#include <cstring>

#include "platform/rtl/FileWriteCause.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The error whose system sentence, in whatever language the system speaks now, Message holds;
// 0 for none.
int ErrorCodeIn(const String& Message) {
  int Found = 0;
  std::size_t Longest = 0;
  for (int Code = 1; Code < 134; ++Code) {
    const String Sentence = Utf8ToString(std::strerror(Code));
    // The longest match wins: one sentence may hold another.
    if (Sentence.size() > Longest && Message.find(Sentence) != String::npos) {
      Found = Code;
      Longest = Sentence.size();
    }
  }
  return Found;
}

}  // namespace

String FileFailureCause(const String& Message, const String& Path) {
  // A writer of the program's own says it in Russian already: its cause is taken as it stands.
  const String Head = FileNotSavedText(Path, String());
  if (!Path.empty()) {
    const std::size_t At = Message.find(Head);
    if (At != String::npos) {
      const std::size_t End = Message.find_first_of(u"\r\n", At + Head.size());
      return Message.substr(At + Head.size(), End == String::npos ? String::npos : End - At - Head.size());
    }
  }
  return FileWriteCause(ErrorCodeIn(Message), Path);
}

String FileReadFailureCause(const String& Message) { return FileReadCause(ErrorCodeIn(Message)); }
