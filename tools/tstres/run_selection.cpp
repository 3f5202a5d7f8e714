/*
 * Turns the --attempt and --ending options into a RunSelection and walks the store's runs through
 * it. When all attempts count, one filtered pass is enough. Otherwise a first pass settles on one
 * run id per person and test, and a second pass visits the runs with those ids. Both passes take
 * the same filter.
 */
#include "run_selection.h"

#include <map>
#include <sstream>
#include <tuple>

namespace tstres {
namespace {

using PersonTest = std::tuple<std::string, std::string, int>;

PersonTest personTest(const results::RunHeader& h) {
  // The library's hash and the test number belong to the key, so a person who took two tests keeps
  // one attempt of each.
  return {h.respondent.empty() ? h.login : h.respondent, h.librarySha256, h.testNumber};
}

// Earlier by start, then by run id, so that the choice never depends on the order read.
bool before(const results::RunHeader& a, const std::pair<std::int64_t, std::string>& b) {
  return std::pair{a.startedAt.unixCs, a.runId} < b;
}

}  // namespace

bool RunSelection::chooses(const results::RunRecord& run) const {
  if (!endings) return true;
  // A run without an end is matched by the word "none".
  return endings->contains(run.end ? results::endingName(run.end->ending) : "none");
}

std::optional<RunSelection> readSelection(const Options& options, std::string& error) {
  RunSelection selection;
  if (const auto attempt = options.value("--attempt")) {
    if (*attempt == "first") selection.attempt = Attempt::First;
    else if (*attempt == "last") selection.attempt = Attempt::Last;
    else if (*attempt != "all") return error = "--attempt takes first, last or all, not '" + *attempt + "'", std::nullopt;
  }
  if (const auto endings = options.value("--ending")) {
    // The set exists before any word is read, so an empty option value leaves it empty and is
    // refused below instead of passing for no restriction.
    selection.endings.emplace();
    std::istringstream words(*endings);
    for (std::string word; std::getline(words, word, ',');) {
      if (word != "none" && !results::parseEnding(word)) {
        return error = "--ending takes end, time_limit, interrupted or none, joined by commas, not '" + word + "'",
               std::nullopt;
      }
      selection.endings->insert(word);
    }
    if (selection.endings->empty()) return error = "--ending needs at least one ending", std::nullopt;
  }
  return selection;
}

int readSelected(results::Store& store, const results::RunFilter& filter, const RunSelection& selection,
                 const results::RunVisit& visit, const std::string& command, const std::string& target,
                 std::ostream& err) {
  if (selection.attempt == Attempt::All) {
    return readRuns(store, filter, [&](const results::RunRecord& r) {
      if (selection.chooses(r)) visit(r);
    }, command, target, err);
  }
  std::map<PersonTest, std::pair<std::int64_t, std::string>> chosen;
  // The second pass names the runs that cannot be read.
  store.forEachRun(filter, [&](const results::RunRecord& r) {
    if (!selection.chooses(r)) return;
    const auto [it, fresh] = chosen.try_emplace(personTest(r.header), r.header.startedAt.unixCs, r.header.runId);
    // Replaces the held run when "is earlier" agrees with "first is wanted". With 500 held and a
    // start of 300, First gives true == true and takes the new run, while Last gives true == false
    // and keeps the old one.
    if (!fresh && before(r.header, it->second) == (selection.attempt == Attempt::First)) {
      it->second = {r.header.startedAt.unixCs, r.header.runId};
    }
  }, [](const results::BadRun&) {});
  return readRuns(store, filter, [&](const results::RunRecord& r) {
    const auto it = chosen.find(personTest(r.header));
    // The person's other attempts turn up again in this pass, so the run id has to match as well
    // as the key.
    if (it != chosen.end() && it->second.second == r.header.runId) visit(r);
  }, command, target, err);
}

}  // namespace tstres
