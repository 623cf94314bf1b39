#pragma once

// The rules of a JPK_PKPIR document's own consistency, beyond what its schema can say: the
// period, the check digits of tax and KSeF numbers, the numbering and dates of the rows, the
// sums within a row and the control section against the rows. The writer applies them to every
// row it writes and `--check` to every row it reads, so both judge a document alike.
//
// Each rule is a function of the values as the document writes them: amounts in hundredths
// (Grosze), dates as day numbers of base/calendar.h. A value that is not of its type (no amount,
// no date) is the schema's to report, and the rules that need it are not applied.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/grosze.h"

namespace ledgerix {

// What a rule found wrong.
enum class RuleKind : std::uint8_t {
  kPeriod,            // "DataOd" after "DataDo"
  kNip,               // the taxpayer's NIP, or a Polish counterparty's, fails its check digit
  kNumbering,         // "K_1" does not follow the row before
  kOutsidePeriod,     // "K_2" outside "DataOd".."DataDo"
  kRowSum,            // "K_9" is not "K_7" + "K_8", or "K_14" not "K_12" + "K_13"
  kKsef,              // a KSeF number fails its checksum
  kRowCount,          // "LiczbaWierszy" is not the number of rows
  kControlSum,        // a control sum is not the sum of its column
  kControlSumAbsent,  // rows with "K_9A" and no "SumaPrzychodow2"
};
inline constexpr std::size_t kRuleKinds = 9;

// The words for findings of a kind, as a count of them is shown ("sumy w wierszu").
const char16_t* RuleKindText(RuleKind kind);

// One rule broken: the kind, the element it names, and what its words need.
struct Breach {
  RuleKind kind = RuleKind::kPeriod;
  std::string_view element;        // static text: "K_9", "DataDo", ...
  std::string_view first, second;  // the columns a sum adds
  std::int64_t from = 0, to = 0;   // the period's day numbers
  std::int64_t number = 0;         // the previous "K_1"; the rows counted
  Grosze amount = 0;               // the sum the rows give
  bool digits = true;              // a NIP: it has ten digits (only its check digit fails)
};

// What is wrong, in Polish, as the run log and `--check` show it.
std::u16string BreachText(const Breach& breach);

// The rules one at a time; each gives nothing when it holds.

// At "DataDo": the period does not end before it begins.
std::optional<Breach> PeriodRule(std::int64_t from, std::int64_t to);
// At "NIP" of the taxpayer: ten digits fail their check digit (a text of another form is the
// schema's to report).
std::optional<Breach> TaxpayerNipRule(std::u16string_view nip);
std::optional<Breach> TaxpayerNipRule(std::string_view nip);
// At "K_1": the number follows the previous row's.
std::optional<Breach> NumberingRule(std::int64_t previous, std::int64_t number);
// At "K_2" (or at `element`: the revenue record's "K_3", the date earned, is judged alike): the
// date lies in a period that does not end before it begins. `element` is static text.
std::optional<Breach> RowDateRule(std::int64_t day, std::int64_t from, std::int64_t to,
                                  std::string_view element = "K_2");
// At `result`: result = first + second, a missing amount counting as 0.
std::optional<Breach> RowSumRule(std::string_view result, Grosze resultValue,
                                 std::string_view first, Grosze firstValue, std::string_view second,
                                 Grosze secondValue);
// At "K_4B" of a row whose "K_4A" is "PL": a NIP, ten digits with their check digit.
std::optional<Breach> CounterpartyNipRule(std::u16string_view country, std::u16string_view taxId);
std::optional<Breach> CounterpartyNipRule(std::string_view country, std::string_view taxId);
// At "K_3B" (or at `element`: the revenue record's "K_5"): a KSeF number of the 35-character form
// holds its checksum (other forms are the schema's to report). `element` is static text.
std::optional<Breach> KsefRule(std::u16string_view number, std::string_view element = "K_3B");
std::optional<Breach> KsefRule(std::string_view number, std::string_view element = "K_3B");
// At "LiczbaWierszy": the number of rows.
std::optional<Breach> RowCountRule(std::int64_t written, std::int64_t rows);
// At a control sum `element`: the sum of `column` over the rows.
std::optional<Breach> ControlSumRule(std::string_view element, std::string_view column,
                                     Grosze written, Grosze total);
// At "SumaPrzychodow2" (variant 3): written whenever a row has "K_9A".
std::optional<Breach> ControlSumAbsentRule(bool rowsWithK9A, bool written, Grosze total);

// A finding of the rules with where it lies.
struct RuleFinding {
  Breach breach;
  std::u16string section;  // the child of the root: "Naglowek", "PKPIRWiersz", ...
  std::int64_t row = 0;    // in a row: its place among the rows, from 1; 0 elsewhere
  std::u16string k1;       // in a row: its "K_1" as written
  std::u16string value;    // the element's value as written; empty when it is missing
};

// Every rule over one document read in order from its beginning, as the writer writes it.
// Findings are counted by kind; the first `keep` are kept, in document order.
class DocumentRules {
 public:
  // The structures judged: the ledger (JPK_PKPIR, rows "PKPIRWiersz"), and the revenue record
  // of lump-sum taxpayers (JPK_EWP, rows "EWPWiersz": "K_2" and "K_3" in the period, the KSeF
  // number "K_5", the revenue "K_8" summed; no sums within a row).
  enum class Structure { kLedger, kRevenueRecord };

  explicit DocumentRules(std::size_t keep, Structure structure = Structure::kLedger)
      : keep_(keep), structure_(structure) {}

  // "DataOd" and "DataDo" as day numbers, with the text "DataDo" is written as.
  void Period(std::int64_t from, std::int64_t to, std::u16string_view toText);
  // The taxpayer's NIP as written.
  void TaxpayerNip(std::u16string_view nip);

  // A row's values as written. Views stay valid only during `AddRow`.
  struct Row {
    std::u16string_view k1Text;
    std::optional<std::int64_t> k1;
    std::u16string_view k2Text;
    std::optional<std::int64_t> k2;  // the day number
    std::u16string_view k3Text;      // the revenue record's second date
    std::optional<std::int64_t> k3;
    Grosze k7 = 0, k8 = 0, k9 = 0, k12 = 0, k13 = 0, k14 = 0;
    std::optional<Grosze> k9a;
    std::u16string_view ksef, country, taxId;  // empty when not written
  };
  void AddRow(const Row& row);
  // The control section as written: the rows counted and the revenue sums; `variant3` has
  // "SumaPrzychodow2", which it writes whenever a row wrote "K_9A".
  void Control(std::int64_t rows, Grosze revenue, std::optional<Grosze> revenue2, bool variant3);

  std::int64_t count() const { return count_; }
  const std::array<std::int64_t, kRuleKinds>& counts() const { return counts_; }
  const std::vector<RuleFinding>& kept() const { return kept_; }

 private:
  void Found(const std::optional<Breach>& breach, std::u16string_view section,
             std::u16string_view value, const Row* row = nullptr);

  void AddRevenueRecordRow(const Row& row);

  std::size_t keep_;
  Structure structure_;
  std::int64_t count_ = 0;
  std::array<std::int64_t, kRuleKinds> counts_{};
  std::vector<RuleFinding> kept_;
  bool period_ = false;
  std::int64_t from_ = 0, to_ = 0;
  std::int64_t rows_ = 0;
  std::optional<std::int64_t> previousK1_;
  Grosze revenue_ = 0, revenue2_ = 0;
  bool withK9A_ = false;
};

}  // namespace ledgerix
