/*
 * Holds the tool's usage texts in one table and looks them up by command name, with the empty name
 * standing for the tool as a whole. A lookup hands back a copy of the text and prints nothing, so
 * the caller picks the stream and the exit status; the preview command, for one, sends its text to
 * the error stream when its arguments do not fit. The documentation directory is compiled into the
 * general text, so the build has to define it, and compilation stops with a message when it does
 * not.
 */
#include "help.h"

#include <map>

#ifndef TST_DOC_DIR
#error "TST_DOC_DIR comes from the build (where the documentation is installed)"
#endif

namespace tstbib {

// The match is exact and case-sensitive: "dump" gives the text that begins "usage: tstbib dump",
// while "Dump" or "dmp" gives an empty string. Each text already ends in a line break, so a caller
// can write it as it stands. An unknown name raises no error here, so a caller that wants to
// report one has to test for the empty result.
std::string helpText(const std::string& command) {
  // Built on the first call and kept for the life of the process; later calls only read it.
  // Neighbouring string literals are joined by the compiler, so each output line needs its own \n,
  // and a comma belongs only between a key and its text and between entries. TST_DOC_DIR is joined
  // in the same way, so it must expand to a quoted string. A new command needs a line in the
  // general text as well as an entry of its own. Ranges and exit statuses quoted here are plain
  // text, so a change in a command's code must be repeated by hand.
  static const std::map<std::string, std::string> texts{
      {"",
       "usage: tstbib COMMAND [ARGUMENTS]\n"
       "Writes, reads back, checks and tries test libraries (.bib) of tst.\n"
       "\n"
       "commands:\n"
       "  build SOURCE... -o LIBRARY.bib   sources (UTF-8) to a library, one test per source\n"
       "  dump LIBRARY.bib [-t N]          a library (or its test N) back to source\n"
       "  list LIBRARY.bib                 the tests as the program lists them\n"
       "  check LIBRARY.bib|SOURCE...      what the program would accept, cut or misread\n"
       "  run LIBRARY.bib -t N --answers A,B,...   take a test with the given answers\n"
       "  preview LIBRARY.bib -t N [-q Q]  the screen of a question, or of a result\n"
       "  import TABLE.csv -o SOURCE.tst   a spreadsheet's table of one test to source\n"
       "  table LIBRARY.bib [-t N] -o TABLE.csv   one test of a library as such a table\n"
       "  help [COMMAND]                   this text, or a command's\n"
       "\n"
       "Every command takes --help; --version shows the version. The source format is\n"
       "in the manual page (man tstbib), and in full in\n"
       TST_DOC_DIR "/docs/authoring.md.\n"},
      {"build",
       "usage: tstbib build SOURCE... -o LIBRARY.bib\n"
       "Builds one library from the sources, in the order given; each source holds\n"
       "one test (or several, each begun by a line \"test\", as dump writes them).\n"
       "An error names the file, line and column and nothing is written; an existing\n"
       "library is replaced only once the new one is written whole.\n"
       "Exit status: 0 built, 2 errors.\n"},
      {"dump",
       "usage: tstbib dump LIBRARY.bib [-t N]\n"
       "Writes the library (or only its test N, numbered as the program lists them)\n"
       "as source to the standard output. Building the dump gives the same bytes:\n"
       "records the readable statements cannot hold are written as \"bytes\".\n"
       "Exit status: 0 written, 2 errors.\n"},
      {"list",
       "usage: tstbib list LIBRARY.bib\n"
       "Scans the library as the program does and lists its tests, one line each,\n"
       "fields split by tabs: number, title (quoted and escaped as in a source),\n"
       "where the body starts and its stored length. The scan's other messages go\n"
       "to standard error.\n"
       "Exit status: 0 listed, 2 the program would not load the library.\n"},
      {"check",
       "usage: tstbib check [--random N] LIBRARY.bib|SOURCE...\n"
       "Reports what the program would silently accept, cut or misread: counts above\n"
       "10, answer and points counts that differ, texts longer than what is kept, more\n"
       "than 350 questions or 100 ranges, scale numbers outside 1..5, range texts\n"
       "before any range, a missing end mark, Next numbers that name no question;\n"
       "questions no path reaches and questions from which the end cannot be reached;\n"
       "and, per scale, the totals a run can reach against the scale's ranges: gaps\n"
       "(totals in no range) and overlaps, each with a shortest run to the smallest\n"
       "total of the line, as --answers (and --questions) for tstbib run. On sources\n"
       "each warning names the file, line and column of its statement.\n"
       "  --random N   also for a random run of N questions (1..99)\n"
       "Exit status: 0 clean, 1 warnings, 2 errors.\n"},
      {"run",
       "usage: tstbib run LIBRARY.bib -t N --answers A,B,... [--random Q] [--seed S]\n"
       "                  [--questions Q1,Q2,...] [--json]\n"
       "Takes test N as the program would, choosing the given answer numbers in turn,\n"
       "and prints the result lines (UTF-8). Answer 0 is Enter on a question\n"
       "without answers.\n"
       "  --random Q      a random run of Q questions, drawn with --seed S (default 0)\n"
       "  --questions L   a random run that draws the questions L in turn, as\n"
       "                  check --random prints them\n"
       "  --json          the test, title, scales, path, totals, matched ranges, result\n"
       "                  lines and the random draw, as one JSON object\n"
       "Exit status: 0 done, 2 errors.\n"},
      {"preview",
       "usage: tstbib preview LIBRARY.bib|SOURCE -t N [-q Q | --answers A,B,...]\n"
       "       tstbib preview LIBRARY.bib|SOURCE -t N --result --answers A,B,...\n"
       "Prints the 80 x 25 screen (UTF-8) that the program shows at question Q of\n"
       "test N (1 when not given), reached by a shortest path of answers; or where\n"
       "the given answers end; or, with --result, the result screen of the path.\n"
       "Q is a question's number, or on a source its name.\n"
       "Exit status: 0 printed, 2 errors.\n"},
      {"import",
       "usage: tstbib import TABLE.csv -o SOURCE.tst\n"
       "Reads one test kept in a spreadsheet, saved as CSV (';' or ',' between\n"
       "fields, UTF-8 with or without a byte order mark): rows for the title, the\n"
       "scales and their ranges, a header row, then one row per answer. Writes it\n"
       "as source, which tstbib build turns into the test. An error names the row\n"
       "and column. The layout is in authoring.md (\"The table\").\n"
       "Exit status: 0 written, 2 errors.\n"},
      {"table",
       "usage: tstbib table LIBRARY.bib [-t N] -o TABLE.csv\n"
       "Writes test N (or the library's one test) as a table for a spreadsheet:\n"
       "CSV with a byte order mark, ';' between fields and CR LF line ends, as\n"
       "spreadsheets in Russian locales save it. import of it builds the same test.\n"
       "A test a table cannot hold (records the readable statements do not cover)\n"
       "is refused; dump writes every test.\n"
       "Exit status: 0 written, 2 errors.\n"},
      {"help", "usage: tstbib help [COMMAND]\n"},
  };
  // The table is const, so operator[], which would insert a missing key, is not available; find
  // leaves the table as it is and reports a missing name as end().
  const auto it = texts.find(command);
  // The end iterator must not be dereferenced, so that case is settled first. Both outcomes are
  // separate strings owned by the caller, and changing one does not affect the table.
  return it == texts.end() ? std::string() : it->second;
}

}  // namespace tstbib
