/*
 * Turns a script file into a Tour, checking each line as it is read, so that a bad word is
 * reported before anything is played. ReadTour splits a line into a verb and its words, CheckStep
 * holds them against kVerbs and the verb's own rules, and the line then joins either the options
 * or the steps. Reading stops at the first line that does not fit. A new verb needs an entry in
 * kVerbs, and a line in CheckStep if its words have a form to keep.
 */
#include "tests/playthrough/Tour.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "base/ScanCodes.h"

namespace playthrough {
namespace {

// How many words each verb may take: a move may add a pixel offset.
const std::map<std::string, std::vector<size_t>> kVerbs = {
    {"option", {1}}, {"wait", {1}},  {"settle", {0}}, {"key", {1}}, {"tap", {1}},
    {"move", {2, 4}}, {"click", {0}}, {"rclick", {0}}, {"press", {0}}, {"release", {0}},
    {"shot", {1}},   {"ends", {1}}};

// "2 or 4 word(s)".
std::string WordCountsText(const std::vector<size_t>& counts) {
  std::string text;
  for (const size_t count : counts) text += (text.empty() ? "" : " or ") + std::to_string(count);
  return text + " word(s)";
}

bool IsNumber(const std::string& word) {
  // strtod leaves `end` at the first character it cannot use, so "3x" stops at the x and fails
  // while "-3" passes. An empty word would also end at '\0', hence the separate test for it.
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0';
}

// Whether the step's words are what its verb needs; `why` says what is wrong.
bool CheckStep(const TourStep& step, std::string& why) {
  const auto verb = kVerbs.find(step.verb);
  if (verb == kVerbs.end()) {
    why = "unknown step '" + step.verb + "'";
    return false;
  }
  const std::vector<size_t>& counts = verb->second;
  // The count has to be settled before the checks below, which read words[0] without looking at
  // the size.
  if (std::find(counts.begin(), counts.end(), step.words.size()) == counts.end()) {
    why = "'" + step.verb + "' takes " + WordCountsText(counts);
    return false;
  }
  const bool numbers = step.verb == "wait" || step.verb == "move" || step.verb == "ends";
  if (numbers && !std::all_of(step.words.begin(), step.words.end(), IsNumber)) {
    why = "'" + step.verb + "' takes numbers";
    return false;
  }
  // 0 is what ScanCodeOf returns for an unknown name, so no key in its table may have that code.
  if ((step.verb == "key" || step.verb == "tap") && ScanCodeOf(step.words[0]) == 0) {
    why = "unknown key '" + step.words[0] + "'";
    return false;
  }
  if (step.verb == "option" && step.words[0].find('=') == std::string::npos) {
    why = "an option is KEY=VALUE";
    return false;
  }
  return true;
}

}  // namespace

bool ReadTour(const std::filesystem::path& file, Tour& tour, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  // Whatever the caller's tour held is dropped here. After a bad line it keeps the lines accepted
  // before it, so only a true result makes it complete.
  tour = Tour{file.stem().string(), {}, {}};
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // Without a '#', find gives npos and substr takes the whole line.
    std::istringstream words(text.substr(0, text.find('#')));
    TourStep step{line, "", {}};
    // Blank and comment-only lines have no verb. They are skipped but still counted, so the
    // numbers match the file as an editor shows it.
    if (!(words >> step.verb)) continue;
    for (std::string word; words >> word;) step.words.push_back(word);
    std::string why;
    if (!CheckStep(step, why)) {
      error = file.string() + ":" + std::to_string(line) + ": " + why;
      return false;
    }
    // Options are kept apart from the steps, so their place among them is lost; only their own
    // order remains.
    if (step.verb == "option") {
      tour.options.push_back(step.words[0]);
    } else {
      tour.steps.push_back(step);
    }
  }
  return true;
}

std::vector<std::string> TourNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".tour") names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified, so sorting makes the list the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

int ScanCodeOf(const std::string& name) {
  // Built once, on the first call. Names match exactly, including their case.
  static const std::map<std::string, int> kKeys = {
      {"Return", kScanReturn}, {"Escape", kScanEscape}, {"Space", kScanSpace}, {"E", kScanE}, {"D", kScanD},
      {"J", kScanJ},           {"M", kScanM},           {"Tab", kScanTab},
      // The house's module keys, and U on the title.
      {"G", 0x22}, {"P", 0x19}, {"C", 0x2E}, {"I", 0x17}, {"R", 0x13}, {"2", 0x03}, {"3", 0x04}, {"N", 0x31},
      {"S", 0x1F}, {"H", 0x23}, {"U", 0x16}};
  const auto key = kKeys.find(name);
  return key != kKeys.end() ? key->second : 0;
}

}  // namespace playthrough
