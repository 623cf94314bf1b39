/*
 * Follows the element events of one document and turns them into fields, rows and facts. The first
 * element goes to Root, which fixes the variant and its columns. After that Open decides from
 * section, depth and name whether an element is a field, Text collects its characters, and Close
 * passes it to EndField and, for a child of the root, ends the row or the subject. They all work
 * on one State, so events must come in document order. With variant 0 the content is passed over.
 */
#include "jpk/file_check.h"

#include "base/unicode.h"
#include "jpk/file_check_state.h"

namespace ledgerix {

using file_check::Cell;
using file_check::Field;
using file_check::IsSpace;
using file_check::kTextKept;
using file_check::Section;

namespace {

// The position is the meaning: index + 1 is the variant, which Root and Open compare with 1, 2 and
// 3, so entries must not be reordered.
constexpr std::string_view kNamespaces[] = {
    "http://jpk.mf.gov.pl/wzor/2016/03/09/03096/",
    "http://jpk.mf.gov.pl/wzor/2016/10/26/10262/",
    "http://jpk.mf.gov.pl/wzor/2024/10/30/10302/",
};

// The amount columns ("TKwotowy") of a row of each variant, in schema order.
constexpr std::string_view kColumns1[] = {"K_7",  "K_8",  "K_9",  "K_10", "K_11",
                                          "K_12", "K_13", "K_14", "K_15"};
constexpr std::string_view kColumns2[] = {"K_7",  "K_8",  "K_9",  "K_10", "K_11",
                                          "K_12", "K_13", "K_14", "K_15", "K_16B"};
// These twelve names fill kMostColumns exactly. `cells` and `overflowed` are arrays of that size,
// indexed by position in this list, so a longer list needs a larger constant.
constexpr std::string_view kColumns3[] = {"K_7",  "K_8",  "K_9",  "K_9A",  "K_10", "K_11",
                                          "K_12", "K_13", "K_14", "K_14A", "K_15", "K_16B"};

}  // namespace

// The comparison is exact: a namespace without its final slash gives 0, the same as an unknown
// one.
int VariantOfNamespace(std::string_view nameSpace) {
  for (std::size_t i = 0; i < std::size(kNamespaces); ++i) {
    if (nameSpace == kNamespaces[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

void FileCheck::State::Root(std::string_view localName, std::string_view nameSpace) {
  rootSeen = true;
  std::string name(1, '{');
  name.append(nameSpace);
  name += '}';
  name.append(localName);
  facts.rootName = Utf8ToUtf16(name);
  // The order from here on matters: the variant selects the columns, the totals are made from the
  // columns, and ColumnOf searches them.
  facts.variant = localName == "JPK" ? VariantOfNamespace(nameSpace) : 0;
  if (facts.variant == 1) columns = kColumns1;
  if (facts.variant == 2) columns = kColumns2;
  if (facts.variant == 3) columns = kColumns3;
  // One total per column in the same order, so that a single index serves `columns`, `totals`,
  // `cells` and `overflowed`.
  for (const std::string_view column : columns) {
    facts.totals.push_back(ColumnTotal{std::string(column), 0, false});
  }
  // Looked up once so that the row checks need no search. A column the variant lacks stays -1, as
  // "K_9A" does in variants 1 and 2.
  k7 = ColumnOf("K_7");
  k8 = ColumnOf("K_8");
  k9 = ColumnOf("K_9");
  k9a = ColumnOf("K_9A");
  k12 = ColumnOf("K_12");
  k13 = ColumnOf("K_13");
  k14 = ColumnOf("K_14");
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
  // Depth 2 is a child of the root. One with an unknown name leaves the section at kNone, and
  // everything inside it is then ignored.
  if (depth == 2) {
    section = Section::kNone;
    if (name == "Naglowek") section = Section::kHeader;
    if (name == "Podmiot1") section = Section::kSubject;
    if (name == "PKPIRCtrl") section = Section::kControl;
    if (name == "PKPIRWiersz") {
      section = Section::kRow;
      // Counted when the row begins, so that findings made inside it already carry its own number,
      // 1 for the first.
      ++facts.rows;
      rowLine = line;
      k1.clear();
      k1Longer = false;
      k1Seen = false;
      dateRead = false;
      // Resetting the flag is enough: CheckRowSum and EndRow test `present` before they use the
      // rest of a cell.
      for (Cell& cell : cells) cell.present = false;
    }
    return;
  }
  Field found = Field::kNone;
  int column = -1;
  switch (section) {
    case Section::kHeader:
      if (depth == 3 && name == "DataOd") found = Field::kDateFrom;
      if (depth == 3 && name == "DataDo") found = Field::kDateTo;
      break;
    // Unlike the other sections this one has no depth test, so the names are found however deeply
    // they are nested. The first "NIP" counts; of a repeated name the last one does.
    case Section::kSubject:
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
  // `field` is still kNone here, which makes Text drop the characters of an element that is of no
  // interest.
  if (found == Field::kNone) return;
  field = found;
  fieldColumn = column;
  fieldDepth = depth;
  fieldLine = line;
  fieldName = column >= 0 ? columns[static_cast<std::size_t>(column)] : name;
  text.clear();
  textLonger = false;
}

// Works at the depth of the element that is ending, so `depth` is lowered last. A field is
// finished before its row or section, because EndRow relies on what EndField stored.
void FileCheck::State::Close() {
  if (field != Field::kNone && depth == fieldDepth) {
    // The text without the white space after it; what came before was never kept.
    while (!text.empty() && IsSpace(text.back())) text.pop_back();
    EndField();
    field = Field::kNone;
  }
  if (depth == 2) {
    if (section == Section::kRow) EndRow();
    // A full name takes precedence over first name and surname. The space goes in only when both
    // parts exist, so a lone surname has no leading blank.
    if (section == Section::kSubject) {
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

// Adds a cell to its column, or marks the column incomplete. The read state is tested first, so a
// cell that is no amount leaves the sum untouched.
void FileCheck::State::AddTotal(int column, const Cell& cell) {
  ColumnTotal& total = facts.totals[static_cast<std::size_t>(column)];
  if (cell.read == AmountRead::kAmount &&
      !__builtin_add_overflow(total.total, cell.value, &total.total)) {
    return;
  }
  total.incomplete = true;
  // Reached with kAmount only when the addition overflowed. The flag lets CheckControlSum report a
  // column beyond 64 bits while keeping quiet about one with a value that is no amount.
  if (cell.read != AmountRead::kNotAmount) overflowed[static_cast<std::size_t>(column)] = true;
}

// Copies the map into the vector that callers see. The map is ordered by year and month, which
// gives calendar order, and the flag saves the copy when nothing changed.
void FileCheck::State::SyncMonths() {
  if (!monthsChanged) return;
  facts.months.clear();
  for (const auto& [key, month] : months) facts.months.push_back(month);
  monthsChanged = false;
}

// Copies of a FileCheck share this State, so events fed to one show in the other.
FileCheck::FileCheck(std::size_t keep) : state_(std::make_shared<State>(keep)) {}

void FileCheck::StartElement(std::string_view localName, std::string_view nameSpace,
                             std::int64_t line) {
  State& s = *state_;
  if (!s.rootSeen) {
    s.Root(localName, nameSpace);
    s.depth = 1;
    return;
  }
  if (s.facts.variant != 0) s.Open(localName, line);
}

void FileCheck::Attribute(std::string_view /*localName*/, std::string_view /*value*/) {}

void FileCheck::Text(std::string_view piece) {
  State& s = *state_;
  if (s.field == Field::kNone) return;
  // White space before the value is never kept, so that any amount of it leaves room.
  if (s.text.empty()) {
    while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
  }
  // `text` is never longer than kTextKept, so this cannot wrap. With 1020 bytes held and a piece
  // of 10, 4 are kept and the other 6 only matter if one is not white space: trailing blanks do
  // not make a value longer.
  const std::size_t room = kTextKept - s.text.size();
  if (piece.size() > room) {
    for (const char c : piece.substr(room)) {
      if (!IsSpace(c)) s.textLonger = true;
    }
    piece = piece.substr(0, room);
  }
  s.text.append(piece);
}

void FileCheck::EndElement() {
  State& s = *state_;
  // The end of the root itself does not go to Close. With variant 0 only the root was counted, so
  // the test for a positive depth keeps the ends of its descendants from taking the count below 0.
  if (s.facts.variant != 0 && s.depth > 1) {
    s.Close();
  } else if (s.depth > 0) {
    --s.depth;
  }
}

bool FileCheck::RootSeen() const {
  return state_->rootSeen;
}

void FileCheck::Finish() {
  state_->SyncMonths();
}

// The reference is to the live facts: later events change what it shows, and another call may
// refill `months`.
const FileFacts& FileCheck::facts() const {
  state_->SyncMonths();
  return state_->facts;
}

const std::vector<FileFinding>& FileCheck::findings() const {
  return state_->findings;
}

// Goes on counting after `findings` is full, so it can exceed the size of that vector.
std::int64_t FileCheck::findingCount() const {
  return state_->count;
}

}  // namespace ledgerix
