// The summary torvek prints after a run, from the results structure alone:
// its closing line names the problem a stop came in (the last one the report
// began, which the structure tells by its heading), and the values are the
// structure's, rounded only as they are printed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "run_summary.h"

using namespace torvek_app;

namespace {

// A problem with no outcome messages is marked stopped and one with messages completed. Units code
// 1 gives the IN, LBS and FT labels checked below.
ProblemResults problem(const std::string& heading, std::vector<std::string> outcome) {
  ProblemResults p;
  p.heading = heading;
  p.outcomeMessages = std::move(outcome);
  p.outcome = p.outcomeMessages.empty() ? "stopped" : "completed";
  p.unitsCode = 1;
  return p;
}

// A problem with results: three stations and the extremes of them.
ProblemResults solved(const std::string& heading, const char* outcome = "ANALYSIS COMPLETED") {
  ProblemResults p = problem(heading, {outcome});
  p.stations.resize(3);
  // The extremes read as found, value, depth, station. The 1e-12 on the moment's depth must vanish
  // in the two-decimal print, as 12.50.
  p.maxDeflection = {true, 0.123456789, 14.0, 28};
  p.maxMoment = {true, -255504.99, 12.5 + 1e-12, 25};
  return p;
}

std::string lastLine(const std::string& text) {
  // Trailing newlines are skipped first. With no earlier newline, the line starts at the text's
  // beginning.
  const size_t end = text.find_last_not_of('\n');
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

// How each closing line is chosen: a stop with an unheaded last problem is reported after the last
// headed one; a run that did not end normally without a stop message says the report was cut
// short; a headed problem without results stopped before its analysis. Every problem is listed by
// number, with a placeholder when its heading is empty.
TEST(RunSummary, ClosingLineAndOutcomeFromTheStructure) {
  const std::string stop = "ERROR -- TITLE RECORD, AFTER LINE 24: END OF INPUT FILE";
  struct Case {
    const char* name;
    std::vector<ProblemResults> problems;
    std::vector<std::string> stops;
    bool ended;
    RunOutcome outcome;
    std::string closing;
  } cases[] = {
      {"every problem completed",
       {solved("STAGE 1"), solved("STAGE 2")},
       {},
       true,
       RunOutcome::Completed,
       "The run ended normally (END OF ANALYSIS): every problem completed."},
      {"one not closed",
       {solved("STAGE 1"), solved("STAGE 2", "SOLUTION NOT CLOSED")},
       {},
       true,
       RunOutcome::NotClosed,
       "The run ended (END OF ANALYSIS), but problem 2 (STAGE 2) did not complete: SOLUTION NOT CLOSED."},
      {"stop before the first heading",
       {problem("", {})},
       {stop},
       false,
       RunOutcome::Stopped,
       "The run stopped before its first problem: " + stop},
      {"stop after an analysed problem, the next one not begun",
       {solved("STAGE 1"), problem("", {})},
       {stop},
       false,
       RunOutcome::Stopped,
       "The run stopped after problem 1 (STAGE 1): " + stop},
      {"stop in a begun problem",
       {solved("STAGE 1"), problem("STAGE 2", {})},
       {stop},
       false,
       RunOutcome::Stopped,
       "The run stopped in problem 2 (STAGE 2): " + stop},
      {"report cut short",
       {solved("STAGE 1"), problem("", {})},
       {},
       false,
       RunOutcome::Stopped,
       "The run did not reach END OF ANALYSIS: the report ends in problem 1 (STAGE 1)."},
      {"a begun problem never analysed",
       {problem("WALL", {})},
       {},
       true,
       RunOutcome::Stopped,
       "The run stopped in problem 1 (WALL) before its analysis."},
      {"no problem", {}, {}, true, RunOutcome::Stopped, "The run holds no problem."},
  };
  for (const Case& c : cases) {
    RunResults run;
    run.problems = c.problems;
    run.stops = c.stops;
    run.endedNormally = c.ended;
    std::ostringstream os;
    EXPECT_EQ(printSummary(os, run), c.outcome) << c.name;
    EXPECT_EQ(lastLine(os.str()), c.closing) << c.name << "\n" << os.str();
    for (size_t k = 0; k < c.problems.size(); ++k) {
      const std::string head = "Problem " + std::to_string(k + 1) + ": " +
                               (c.problems[k].heading.empty() ? "(no heading in the report)" : c.problems[k].heading);
      EXPECT_NE(os.str().find(head + "\n"), std::string::npos) << c.name << "\n" << os.str();
    }
  }
}

// The engine's numbers, rounded to the five digits the summary shows (the
// depth to two decimals), with the structure's stations; supports and wales.
TEST(RunSummary, ValuesOfTheStructureRoundedAsPrinted) {
  RunResults run;
  run.endedNormally = true;
  ProblemResults p = solved("ANCHORED WALL");
  AnchorResult a;
  // Five significant digits are shown: -3153.349 prints as -3.1533E+03, -3264.5 as -3.2645E+03 and
  // -26116.0 as -2.6116E+04.
  a.number = 1, a.station = 6, a.depth = 3.0, a.HF = -3153.349, a.FS = -3264.5, a.FA = -26116.0;
  // Wale code 1 prints as simply supported, and the reaction is shown to four significant digits,
  // as 2.523E+04.
  a.wale = {true, 1, 25226.0, 3153.3, 25226.4};
  p.tieBacks = {a};
  run.problems = {p};
  std::ostringstream os;
  printSummary(os, run);
  const std::string s = os.str();
  EXPECT_NE(s.find("    Maximum deflection 1.2346E-01 IN at depth 14.00 FT (station 28)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("    Maximum moment     -2.5550E+05 LBS-IN at depth 12.50 FT (station 25)\n"), std::string::npos)
      << s;
  EXPECT_NE(s.find("    Tie-back 1 at 3.00 FT (station 6): horizontal force/station -3.1533E+03 LBS, force/station "
                   "-3.2645E+03 LBS, force per tie-back -2.6116E+04 LBS\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("    Wale of Tie-back 1 (simply supported): reaction 2.523E+04 LBS, maximum moment 2.5226E+04 "
                   "LBS-FT\n"),
            std::string::npos)
      << s;
  // The note for walls without supports must not appear when a tie-back is present.
  EXPECT_EQ(s.find("No tie-backs or struts"), std::string::npos);
}
