#pragma once
// A question asker for runs that must change nothing they are asked about.

#include <string>

#include "platform/questions.h"

namespace testsupport {

// Answers every question with Cancel or No and keeps its text.
class RefusingAsker : public platform::QuestionAsker {
public:
    platform::Answer Ask(platform::Window*, const platform::Question& q) override
    {
        said += q.text + "\n";
        platform::Answer a;
        a.button = (q.flags & 0xF) == 4 || (q.flags & 0xF) == 3 ? platform::IDNO : platform::IDCANCEL;
        return a;
    }
    std::string said;
};

}  // namespace testsupport
