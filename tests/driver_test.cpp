/*
 * Runs the whole program on a scripted front end with one key already queued, and expects exit
 * code 0 and, as the only text, the two credit lines in order.
 */
#include <gtest/gtest.h>

#include "driver/credits.h"
#include "driver/program.h"
#include "driver/wait_between_cycles.h"
#include "support/scripted_frontend.h"

namespace kaleidoscope {
namespace {

using testing::Key;
using testing::ScriptedFrontend;

TEST(ProgramTest, KeyInTheWaitEndsWithTheCredits) {
  ScriptedFrontend frontend;
  frontend.hundredths = 100;  // 1 s: far from a mark
  frontend.keys.push_back(Key('x'));
  EXPECT_EQ(RunProgram(frontend), 0);
  EXPECT_EQ(frontend.text_lines,
            (std::vector<std::string>{std::string(kCreditLine1), std::string(kCreditLine2)}));
}

}  // namespace
}  // namespace kaleidoscope
