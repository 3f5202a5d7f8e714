/*
 * Writes a run as plain text in a fixed order: the header, the answers, then the totals, ranges
 * and result lines if the run has an end. Names, labels and other free texts pass through oneLine,
 * so that a tab or line break inside them cannot upset the columns. Result lines are the exception
 * and go out as stored.
 */
#include "show_text.h"

#include <cstdio>

#include "run_text.h"

namespace tstres {
namespace {

// "1:23.27": minutes and seconds since the start.
std::string elapsed(std::int64_t cs) {
  // 8327 gives 8327 / 6000 = 1, 8327 / 100 % 60 = 23 and 8327 % 100 = 27. Minutes are not carried
  // into hours, so 360000 prints as "60:00.00".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", static_cast<long long>(cs / 6000),
                static_cast<long long>(cs / 100 % 60), static_cast<long long>(cs % 100));
  return buf;
}

void header(std::ostream& out, const results::RunRecord& r) {
  const results::RunHeader& h = r.header;
  out << "run         " << h.runId << "\n"
      << "started     " << results::toIso(h.startedAt) << "\n";
  if (r.end) {
    // durationCs is empty exactly when the run has no end, so it may be dereferenced only inside
    // this branch.
    out << "ended       " << results::toIso(r.end->endedAt) << " (" << results::endingName(r.end->ending) << ", "
        << secondsText(*durationCs(r)) << " s)\n";
  } else {
    out << "ended       never (incomplete)\n";
  }
  // A time limit of 0 prints as "none", and the random question count appears only when the run is
  // marked randomised.
  out << "respondent  " << oneLine(h.respondent) << "\n"
      << "login       " << oneLine(h.login) << "\n"
      << "host        " << oneLine(h.host) << "\n"
      << "terminal    " << oneLine(h.terminal) << "\n"
      << "program     " << oneLine(h.programVersion) << "\n"
      << "library     " << oneLine(h.libraryPath) << "\n"
      << "sha256      " << h.librarySha256 << "\n"
      << "test        " << h.testNumber << " " << oneLine(h.testTitle) << "\n"
      << "random      " << (h.randomised ? std::to_string(h.randomCount) + " questions" : "no") << "\n"
      << "time limit  " << (h.timeLimitS ? std::to_string(h.timeLimitS) + " s" : "none") << "\n"
      << "recorded by " << oneLine(h.recordedBy) << "\n";
}

void answers(std::ostream& out, const results::RunRecord& r) {
  out << "\nanswers (seq, question, answer, time, label)\n";
  for (const results::AnswerRecord& a : r.answers) {
    // An answer that was not scored is still listed, with the note as an extra last column.
    out << "  " << a.seq << "\t" << a.question << "\t" << a.answer << "\t" << elapsed(a.elapsedCs) << "\t"
        << oneLine(a.label) << (a.scored ? "" : "\t(not scored: past the time limit)") << "\n";
  }
}

void endingOf(std::ostream& out, const results::RunEnd& end) {
  // One line stands in for three empty headings. If any of the lists has entries, all three
  // headings are printed.
  if (end.totals.empty() && end.ranges.empty() && end.resultLines.empty()) {
    out << "\nno totals, ranges or result lines (" << results::endingName(end.ending) << ")\n";
    return;
  }
  out << "\ntotals\n";
  for (const results::ScaleTotal& t : end.totals) {
    out << "  " << t.scale << "\t" << t.total << "\t" << oneLine(t.name) << "\n";
  }
  out << "\nranges (scale, range, low..high, text)\n";
  for (const results::MatchedRange& m : end.ranges) {
    out << "  " << m.scale << "\t" << m.range << "\t" << m.low << ".." << m.high << "\t" << oneLine(m.text) << "\n";
  }
  out << "\nresult lines\n";
  for (const std::string& line : end.resultLines) out << line << "\n";
}

}  // namespace

void writeRun(std::ostream& out, const results::RunRecord& run) {
  header(out, run);
  answers(out, run);
  if (run.end) endingOf(out, *run.end);
}

}  // namespace tstres
