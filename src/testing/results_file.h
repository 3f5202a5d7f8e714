// The results file: a run's result lines appended to a text file, or the
// file started anew (after a backup copy) with the banner and the start
// date. Every step is reported as a line of the log.
#pragma once

#include <functional>

#include "files/replace_file.h"
#include "files/write_all.h"
#include "kit/console.h"
#include "kit/services.h"
#include "kit/types.h"
#include "testing/backup.h"
#include "testing/result_lines.h"

namespace testrun {

struct ResultsFileJob {
  kit::Console& log;          // where the messages go (the log window)
  kit::Text fileName;         // as stored, possibly padded with blanks
  bool append = true;         // append form; overwrite form otherwise
  kit::LocalTime startDate;   // the day the program started
  kit::Text bannerLine;       // first line of the overwrite form
  const ResultLines& lines;
  // How a wait for another copy's lock passes (see DirectoryLock); none: a sleep.
  std::function<void(int ms)> pause = {};
  // Every byte of the file and its backup goes through it (tests slow it).
  files::ByteWriter write = files::writeAll;
  // Take mode's respondent line, written just before the result lines in
  // either form; empty: none, the layout as designed.
  kit::Text nameLine{};
};

// Outcomes the program survives (a refused name, a file that cannot be
// opened or created) are log lines. A write error once the file is open,
// and any error of the backup copy, throws kit::RunTimeError.
void WriteResultsFile(const ResultsFileJob& job);

}  // namespace testrun
