/*
 * Follows the parse events of one document in two State objects, one for each follower, and joins
 * them in Finish. ChildBegins announces a child of the root, StartElement then opens it, and Open
 * decides which field, if any, the text belongs to. Text gathers the value, and Close passes it to
 * EndField, and a finished row to EndRow. Each State keeps its own totals and findings, while both
 * are built on one RowChain for the numbering across their shares. Finish changes the first State,
 * so both followers must have ended before it runs.
 */
#include "inspect/file_check.h"

#include <algorithm>

#include "base/unicode.h"
#include "inspect/file_check_state.h"

namespace ledgerix {

using file_check::Cell;
using file_check::Field;
using file_check::IsSpace;
using file_check::kTextKept;
using file_check::Section;

namespace {

// Of the ledger's variants 1 to 3, then of the revenue record (kRevenueRecordVariant).
constexpr std::string_view kNamespaces[] = {
    "http://jpk.mf.gov.pl/wzor/2016/03/09/03096/",
    "http://jpk.mf.gov.pl/wzor/2016/10/26/10262/",
    "http://jpk.mf.gov.pl/wzor/2024/10/30/10302/",
    "http://jpk.mf.gov.pl/wzor/2024/10/30/10301/",
};
// VariantOfNamespace returns the position plus one, so the revenue record's namespace has to stay
// last: index 3 gives variant 4.
static_assert(std::size(kNamespaces) == kRevenueRecordVariant);

// The amount columns ("TKwotowy") of a row of each variant, in schema order.
constexpr std::string_view kColumns1[] = {"K_7",  "K_8",  "K_9",  "K_10", "K_11",
                                          "K_12", "K_13", "K_14", "K_15"};
constexpr std::string_view kColumns2[] = {"K_7",  "K_8",  "K_9",  "K_10", "K_11",
                                          "K_12", "K_13", "K_14", "K_15", "K_16B"};
constexpr std::string_view kColumns3[] = {"K_7",  "K_8",  "K_9",  "K_9A",  "K_10", "K_11",
                                          "K_12", "K_13", "K_14", "K_14A", "K_15", "K_16B"};
constexpr std::string_view kColumnsEwp[] = {"K_8"};

// The element a field is read from (a column's aside).
std::string_view FieldName(Field field, bool revenueRecord) {
  // Only literals are returned, so the view stays valid after the parser has dropped its own copy
  // of the name. An amount gives an empty view here, because Open takes its name from `columns`.
  switch (field) {
    case Field::kDateFrom:
      return "DataOd";
    case Field::kDateTo:
      return "DataDo";
    case Field::kNip:
      return "NIP";
    case Field::kFullName:
      return "PelnaNazwa";
    case Field::kFirstName:
      return "ImiePierwsze";
    case Field::kSurname:
      return "Nazwisko";
    case Field::kRowNumber:
      return "K_1";
    case Field::kRowDate:
      return "K_2";
    case Field::kEarnedDate:
      return "K_3";
    case Field::kKsef:
      return revenueRecord ? "K_5" : "K_3B";
    case Field::kRate:
      return "K_9";
    case Field::kCountry:
      return "K_4A";
    case Field::kTaxId:
      return "K_4B";
    case Field::kRowCount:
      return "LiczbaWierszy";
    case Field::kRevenueSum:
      return "SumaPrzychodow";
    case Field::kRevenueSum2:
      return "SumaPrzychodow2";
    case Field::kAmount:
    case Field::kNone:
      break;
  }
  return std::string_view();
}

}  // namespace

int VariantOfNamespace(std::string_view nameSpace) {
  // The match is exact, including the slash at the end; a namespace that differs in any character
  // gives 0.
  for (std::size_t i = 0; i < std::size(kNamespaces); ++i) {
    if (nameSpace == kNamespaces[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

SchemaCheck::Form SchemaFormOfVariant(int variant) {
  return variant == kRevenueRecordVariant ? SchemaCheck::Form::Ewp : SchemaFormOf(variant);
}

void FileCheck::State::Root(std::string_view localName, std::string_view nameSpace) {
  rootSeen = true;
  std::string name(1, '{');
  name.append(nameSpace);
  name += '}';
  name.append(localName);
  facts.rootName = Utf8ToUtf16(name);
  // Variant 0 switches the rest of the work off: StartElement then ignores whatever comes after
  // the root.
  facts.variant = localName == "JPK" ? VariantOfNamespace(nameSpace) : 0;
  if (facts.variant == 1) columns = kColumns1;
  if (facts.variant == 2) columns = kColumns2;
  if (facts.variant == 3) columns = kColumns3;
  if (facts.revenueRecord()) {
    columns = kColumnsEwp;
    // The listed rates take the same indexes here as in kRevenueRates, since EndField stores the
    // index it finds there and AddToMonthAndRate uses it on `rates`.
    for (std::size_t i = 0; i < std::size(kRevenueRates); ++i) {
      rates[i].rate = kRevenueRates[i].text;
      rates[i].basisPoints = kRevenueRates[i].basisPoints;
    }
  }
  // One total for each column, in the same order, so that a column's index serves `columns`,
  // `facts.totals` and `cells` alike.
  for (const std::string_view column : columns) {
    facts.totals.push_back(ColumnTotal{std::string(column), 0, false});
  }
  // A column the variant lacks becomes -1, and the checks that use it return early. "K_9A", for
  // one, is found only in variant 3.
  k7 = ColumnOf("K_7");
  k8 = ColumnOf("K_8");
  k9 = ColumnOf("K_9");
  k9a = ColumnOf("K_9A");
  k12 = ColumnOf("K_12");
  k13 = ColumnOf("K_13");
  k14 = ColumnOf("K_14");
  // The revenue record's rows have no sums within them: "K_8" is their revenue, and "K_9" their
  // rate, read apart.
  if (facts.revenueRecord()) k9 = -1;
  revenue = facts.revenueRecord() ? k8 : k9;
  costs = k14;
}

int FileCheck::State::ColumnOf(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return static_cast<int>(i);
  }
  return -1;
}

void FileCheck::State::Open(std::string_view name, std::int64_t line) {
  ++depth;
  // Content inside a field makes it no value.
  field = Field::kNone;
  if (depth == 2) {
    // These come from the last ChildBegins, which must therefore be called before the StartElement
    // of each child of the root.
    own = childOwn;
    // Sort key for Finish. At place 5 a row gets 10 and another child 11, so that child sorts
    // after row 5 and before row 6, whose key is 12.
    key = childRow ? 2 * childPlace : 2 * childPlace + 1;
    section = Section::kNone;
    // The period is read by both followers: the rows' dates are checked against it.
    if (name == "Naglowek") section = Section::kHeader;
    // A child that belongs to the other follower is passed over, apart from the header. Its
    // elements still count in `depth`, but none becomes a field because `section` stays kNone.
    if (!own) return;
    if (name == "Podmiot1") section = Section::kSubject;
    if (name == (facts.revenueRecord() ? "EWPCtrl" : "PKPIRCtrl")) {
      section = Section::kControl;
      controlSeen = true;
      controlLine = line;
      controlKey = key;
    }
    if (childRow) BeginRow(line);
    return;
  }
  Field found = Field::kNone;
  int column = -1;
  switch (section) {
    case Section::kHeader:
      if (depth == 3 && name == "DataOd") found = Field::kDateFrom;
      if (depth == 3 && name == "DataDo") found = Field::kDateTo;
      break;
    case Section::kSubject:
      // The subject's fields are taken at any depth, unlike those of the other sections, which
      // must be direct children. Only the first "NIP" counts.
      if (name == "NIP" && !nipSeen) found = Field::kNip;
      if (name == "PelnaNazwa") found = Field::kFullName;
      if (name == "ImiePierwsze") found = Field::kFirstName;
      if (name == "Nazwisko") found = Field::kSurname;
      break;
    case Section::kRow:
      if (depth != 3) break;
      if (name == "K_1") {
        found = Field::kRowNumber;
      } else if (name == "K_2") {
        found = Field::kRowDate;
      } else if (facts.revenueRecord()) {
        if (name == "K_3") found = Field::kEarnedDate;
        if (name == "K_5") found = Field::kKsef;
        if (name == "K_9") found = Field::kRate;
        if (name == "K_8") {
          found = Field::kAmount;
          column = k8;
        }
      } else if (facts.variant == 3 && name == "K_3B") {
        found = Field::kKsef;
      } else if (facts.variant == 3 && name == "K_4A") {
        found = Field::kCountry;
      } else if (facts.variant == 3 && name == "K_4B") {
        // The remaining names are looked up among the variant's columns. A name that isn't there
        // leaves `column` at -1 and `found` at kNone, so its text is ignored; "K_3B" in variant 1
        // is such a case.
        found = Field::kTaxId;
      } else if ((column = ColumnOf(name)) >= 0) {
        found = Field::kAmount;
      }
      break;
    case Section::kControl:
      if (depth != 3) break;
      if (name == "LiczbaWierszy") found = Field::kRowCount;
      if (name == "SumaPrzychodow") found = Field::kRevenueSum;
      if (name == "SumaPrzychodow2" && facts.variant == 3) found = Field::kRevenueSum2;
      break;
    case Section::kNone:
      break;
  }
  if (found == Field::kNone) return;
  field = found;
  fieldColumn = column;
  fieldDepth = depth;
  fieldLine = line;
  // The parser's own copy of the name goes with its parse; a control value outlives it.
  fieldName = column >= 0 ? columns[static_cast<std::size_t>(column)]
                          : FieldName(found, facts.revenueRecord());
  text.clear();
  textLonger = false;
}

void FileCheck::State::BeginRow(std::int64_t line) {
  section = Section::kRow;
  ++facts.rows;
  row = childPlace;
  rowLine = line;
  // Rows of the other follower lie between: the numbering is checked across them once both
  // sides are known.
  head = row != lastRow + 1;
  // The row doesn't follow this follower's previous one, so a new run starts. After rows 1 to 3,
  // row 7 closes the old run with an end at place 4, the place where the other follower's run
  // should begin. `chain` is then cleared, so that row 7 isn't compared directly with row 3.
  if (head) {
    if (lastRow > 0) edges.Ends({lastRow + 1, chain, previousK1});
    chain = false;
  }
  lastRow = row;
  // What belongs to one row is reset here, while `chain` and `previousK1` carry over within a run.
  // `taxId` keeps its old text, which is why `taxIdSeen` must be checked before it is used.
  k1.clear();
  k1Longer = false;
  k1Seen = false;
  k1Number = false;
  dateRead = false;
  country.clear();
  taxIdSeen = false;
  rate = file_check::kOffTheList;
  // Only the mark is cleared; a cell's value, text and line may still be those of an earlier row,
  // so readers must test `present` first.
  for (Cell& cell : cells) cell.present = false;
}

void FileCheck::State::Close() {
  if (field != Field::kNone && depth == fieldDepth) {
    // The text without the white space after it; what came before was never kept.
    while (!text.empty() && IsSpace(text.back())) text.pop_back();
    EndField();
    field = Field::kNone;
  }
  if (depth == 2) {
    // EndRow has to run before `section` is cleared below, because it calls SectionName.
    if (section == Section::kRow) EndRow();
    if (section == Section::kSubject) {
      // A full name wins over a person's two names. Of those, the space is added only when both
      // are there, so a lone surname has none in front.
      if (!fullName.empty()) {
        facts.taxpayerName = ShownValue(fullName, nameLonger);
      } else {
        std::string name = firstName;
        if (!name.empty() && !surname.empty()) name += ' ';
        name += surname;
        facts.taxpayerName = ShownValue(name, nameLonger);
      }
    }
    section = Section::kNone;
  }
  --depth;
}

void FileCheck::State::AddTotal(int column, const Cell& cell) {
  ColumnTotal& total = facts.totals[static_cast<std::size_t>(column)];
  if (cell.read == AmountRead::kAmount) {
    total.total += cell.value;
  } else {
    // An incomplete total makes CheckControlSum skip its comparison, as the sum of the remaining
    // values would prove nothing.
    total.incomplete = true;
  }
}

void FileCheck::State::SyncMonths() {
  // Rebuilding is skipped unless a dated row or Absorb has touched `months` since the last time.
  if (!monthsChanged) return;
  facts.months.clear();
  for (const auto& [key, month] : months) facts.months.push_back(month);
  monthsChanged = false;
}

std::u16string_view FileCheck::State::SectionName() const {
  switch (section) {
    case Section::kHeader:
      return u"Naglowek";
    case Section::kSubject:
      return u"Podmiot1";
    case Section::kRow:
      return facts.revenueRecord() ? u"EWPWiersz" : u"PKPIRWiersz";
    case Section::kControl:
      return facts.revenueRecord() ? u"EWPCtrl" : u"PKPIRCtrl";
    case Section::kNone:
      break;
  }
  return std::u16string_view();
}

void FileCheck::State::ChildBegins(bool isRow, std::int64_t place, bool isOwn) {
  childRow = isRow;
  childPlace = place;
  childOwn = isOwn;
}

void FileCheck::State::StartElement(std::string_view localName, std::string_view nameSpace,
                                    std::int64_t line) {
  // The first element is the root, whatever its name. It sets `depth` to 1 itself, because Open
  // counts only what lies below it.
  if (!rootSeen) {
    Root(localName, nameSpace);
    depth = 1;
    return;
  }
  if (facts.variant != 0) Open(localName, line);
}

void FileCheck::State::Text(std::string_view piece) {
  if (field == Field::kNone) return;
  // White space before the value is never kept, so that any amount of it leaves room.
  if (text.empty()) {
    while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
  }
  // `text` never grows past kTextKept, since each piece is cut to the room left, so this
  // subtraction can't wrap around.
  const std::size_t room = kTextKept - text.size();
  if (piece.size() > room) {
    // Only characters other than white space make the value too long: one that fills the room
    // exactly and is followed by a line break still counts as whole.
    for (const char c : piece.substr(room)) {
      if (!IsSpace(c)) textLonger = true;
    }
    piece = piece.substr(0, room);
  }
  text.append(piece);
}

void FileCheck::State::EndElement() {
  // With variant 0 the elements below the root were never counted, so the first end takes `depth`
  // from 1 to 0 and the test below stops later ones from going under it.
  if (facts.variant != 0 && depth > 1) {
    Close();
  } else if (depth > 0) {
    --depth;
  }
}

// Adds the other half's numbers to this one. Findings and the numbering aren't touched here;
// Finish merges those by their place in the document.
void FileCheck::State::Absorb(const State& other) {
  facts.rows += other.facts.rows;
  for (std::size_t i = 0; i < facts.totals.size() && i < other.facts.totals.size(); ++i) {
    ColumnTotal& total = facts.totals[i];
    const ColumnTotal& theirs = other.facts.totals[i];
    total.total += theirs.total;
    total.incomplete = total.incomplete || theirs.incomplete;
  }
  k9aRows = k9aRows || other.k9aRows;
  for (const auto& [at, month] : other.months) {
    // A month that only the other half has seen is created here with zero totals, hence the year
    // and month are written each time.
    MonthTotals& mine = months[at];
    mine.year = month.year;
    mine.month = month.month;
    mine.revenue += month.revenue;
    mine.costs += month.costs;
    monthsChanged = true;
  }
  for (std::size_t i = 0; i < rates.size(); ++i) {
    rates[i].rows += other.rates[i].rows;
    rates[i].revenue += other.rates[i].revenue;
    rates[i].incomplete = rates[i].incomplete || other.rates[i].incomplete;
  }
}

// `chain_` is declared before `parts_` and so is built first; both States are given a reference to
// it.
FileCheck::FileCheck(std::size_t keep)
    : keep_(keep),
      chain_(std::make_unique<RowChain>(keep)),
      parts_{std::make_unique<State>(keep, *chain_), std::make_unique<State>(keep, *chain_)} {}

// Defined here because unique_ptr needs the complete State and RowChain to destroy them, and the
// header only declares both.
FileCheck::~FileCheck() = default;

SchemaFollower& FileCheck::follower(int share) {
  return *parts_[share == 0 ? 0 : 1];
}

void FileCheck::Finish() {
  State& a = *parts_[0];
  State& b = *parts_[1];
  for (State* part : {&a, &b}) {
    // BeginRow reports the end of a run only when a later one starts, so the last run of each
    // follower is reported here.
    if (part->lastRow > 0) chain_->Ends({part->lastRow + 1, part->chain, part->previousK1});
  }
  // The order matters: CheckControls compares with the rows and sums of the whole document, so the
  // halves must be joined first, and the facts are copied only after SyncMonths has filled in the
  // months.
  a.Absorb(b);
  a.CheckControls();
  a.SyncMonths();
  facts_ = a.facts;
  for (const RateTotal& rate : a.rates) {
    // Rates without rows are left out, and the others keep their order in `rates`.
    if (rate.rows > 0) facts_.rates.push_back(rate);
  }

  // Each list is in document order and holds its first findings, so the first of all are among
  // them. A break in the numbering is found at a row's "K_1", before the row's other findings.
  struct Candidate {
    std::int64_t key;
    int rank;
    const FileFinding* finding;
  };
  // The candidates point into the lists they come from, so those must stay unchanged until the
  // findings are copied out below.
  std::vector<Candidate> all;
  for (const file_check::Found* found : {&a.found, &a.controls, &b.found}) {
    for (std::size_t i = 0; i < found->kept.size(); ++i)
      all.push_back({found->keys[i], 1, &found->kept[i]});
  }
  // A break at row 4 gets key 8, the same as that row's other findings, and rank 0 puts it ahead
  // of them. The sort is stable, so findings with equal key and rank stay in the order they were
  // found.
  for (const auto& [row, finding] : chain_->kept()) all.push_back({2 * row, 0, &finding});
  std::stable_sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) {
    return x.key != y.key ? x.key < y.key : x.rank < y.rank;
  });
  if (all.size() > keep_) all.resize(keep_);
  findings_.clear();
  for (const Candidate& c : all) findings_.push_back(*c.finding);
  // The count is taken from the lists' own counters, not from `all`, which has been cut to
  // `keep_`.
  count_ = a.found.count + a.controls.count + b.found.count + chain_->count();
}

}  // namespace ledgerix
