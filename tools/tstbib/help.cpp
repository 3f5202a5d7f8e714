#include "help.h"

#include <map>

namespace tstbib {

std::string helpText(const std::string& command) {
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
       "  help [COMMAND]                   this text, or a command's\n"
       "\n"
       "Every command takes --help; --version shows the version. The source format is\n"
       "described in docs/authoring.md and tstbib(1).\n"},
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
       "Scans the library as the program does and lists its tests: number, title,\n"
       "where the body starts and its stored length.\n"
       "Exit status: 0 listed, 2 the program would not load the library.\n"},
      {"check",
       "usage: tstbib check [--random N] LIBRARY.bib|SOURCE...\n"
       "Reports what the program would silently accept, cut or misread: counts above\n"
       "10, answer and points counts that differ, texts longer than what is kept, more\n"
       "than 350 questions or 100 ranges, scale numbers outside 1..5, range texts\n"
       "before any range, a missing end mark, Next numbers that name no question;\n"
       "questions no path reaches and questions from which the end cannot be reached;\n"
       "and, per scale, the totals a run can reach against the scale's ranges: gaps\n"
       "(totals in no range) and overlaps, each with an example path of answers.\n"
       "  --random N   also for a random run of N questions (1..99)\n"
       "Exit status: 0 clean, 1 warnings, 2 errors.\n"},
      {"run",
       "usage: tstbib run LIBRARY.bib -t N --answers A,B,... [--seed S] [--json]\n"
       "Takes test N as the program would, choosing the given answer numbers in turn,\n"
       "and prints the result lines (UTF-8).\n"
       "  --random Q   a random run of Q questions, drawn with --seed S\n"
       "  --json       the path, the five totals and the matched ranges instead\n"
       "Exit status: 0 done, 2 errors.\n"},
      {"preview",
       "usage: tstbib preview LIBRARY.bib -t N [-q Q | --answers A,B,...]\n"
       "       tstbib preview LIBRARY.bib -t N --result --answers A,B,...\n"
       "Prints the 80 x 25 screen (UTF-8) that the program shows at question Q of\n"
       "test N (1 when not given), reached by a shortest path of answers; or where\n"
       "the given answers end; or, with --result, the result screen of the path.\n"
       "Exit status: 0 printed, 2 errors.\n"},
      {"help", "usage: tstbib help [COMMAND]\n"},
  };
  const auto it = texts.find(command);
  return it == texts.end() ? std::string() : it->second;
}

}  // namespace tstbib
