#include "dbf/table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "base/error.h"
#include "base/unicode.h"
#include "dbf/values.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/text.h"

namespace ledgerix {

namespace {

bool EndsWithDbf(const std::u16string& name) {
  static constexpr std::u16string_view kExtension = u".DBF";
  if (name.size() < kExtension.size()) return false;
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (WielkaLitera(name[name.size() - kExtension.size() + i]) != kExtension[i]) return false;
  }
  return true;
}

constexpr char kDeleted = '*';
// A walk in the order of a column: the records held at once, the most read in one go, and the
// largest gap between two wanted records that is read through rather than skipped.
constexpr std::size_t kWindowBytes = 24 << 20;
constexpr std::size_t kRunBytes = 1 << 20;
constexpr std::size_t kGapBytes = 32 << 10;
constexpr char kEndMark = 0x1A;

// How the values of the order column compare.
enum class OrderKind { kNone, kKey, kText };

OrderKind KindOf(char type) {
  switch (type) {
    case 'N':
    case 'F':
    case 'D':
    case 'L':
      return OrderKind::kKey;
    default:
      return OrderKind::kText;
  }
}

dbf::OrderKey KeyOf(char type, std::string_view raw) {
  switch (type) {
    case 'D':
      return dbf::DateKey(raw);
    case 'L':
      return dbf::LogicalKey(raw);
    default:
      return dbf::NumberKey(raw);
  }
}

// Texts compare by the code units they decode to, without their trailing blanks and NULs.
class TextOrder {
 public:
  explicit TextOrder(int codePage) {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    const std::u16string units = platform::DecodeCodePage(codePage, bytes);
    std::copy(units.begin(), units.end(), unit_.begin());
  }
  int Compare(std::string_view a, std::string_view b) const {
    a = dbf::TrimTrailing(a);
    b = dbf::TrimTrailing(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t x = unit_[static_cast<unsigned char>(a[i])];
      const char16_t y = unit_[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }

 private:
  std::array<char16_t, 256> unit_{};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TUniConnection

TUniConnection::~TUniConnection() {
  Disconnect();
  for (TUniTable* table : tables_) table->connection_ = nullptr;
}

void TUniConnection::Connect() {
  Disconnect();
  if (Database.empty() || !platform::DirectoryExists(Database))
    throw Error(u"Cannot connect to the tables in " + Database + u": no such directory");
  directory_ = Database;
  if (directory_.back() != platform::PathSeparator()) directory_ += platform::PathSeparator();
  connected_ = true;
}

void TUniConnection::Disconnect() {
  if (!connected_) return;
  for (TUniTable* table : tables_) table->Close();
  connected_ = false;
}

std::u16string TUniConnection::TablePath(const std::u16string& tableName) const {
  if (!connected_) throw Error(u"Table " + tableName + u": not connected");
  if (tableName.empty()) throw Error(u"No table name given");
  for (const char16_t c : tableName) {
    if (c == u'*' || c == u'?' || c == u'/' || c == u'\\' || c == platform::PathSeparator())
      throw Error(u"Invalid table name " + tableName);
  }
  const std::u16string file = EndsWithDbf(tableName) ? tableName : tableName + u".dbf";
  // The callers' file system ignores letter case: the file is found whatever its case; a name
  // of exactly that case wins, and among others the first in code-unit order.
  std::vector<std::u16string> names = platform::ListaPlikow(directory_ + file);
  if (names.empty()) throw Error(u"Table file " + directory_ + file + u" not found");
  if (std::find(names.begin(), names.end(), file) != names.end()) return directory_ + file;
  return directory_ + *std::min_element(names.begin(), names.end());
}

// ---------------------------------------------------------------------------------------------
// TField

std::string_view TField::Raw() const {
  return std::string_view(table_->current_ + info_->offset, info_->length);
}

namespace {

bool AllBlanks(std::string_view raw) {
  return std::all_of(raw.begin(), raw.end(), [](char c) { return c == ' '; });
}

}  // namespace

TField::Reading TField::Number(dbf::Decimal& out) const {
  const std::string_view raw = Raw();
  bool read;
  switch (info_->type) {
    case 'Y':
    case 'I':
    case 'B':
      if (AllBlanks(raw)) return Reading::kBlank;
      if (info_->type == 'B') {
        double value;
        read = dbf::BinaryDouble(raw, out, value);
      } else {
        read = dbf::BinaryInteger(raw, info_->type == 'Y' ? 4 : info_->decimals, out);
      }
      break;
    case 'D':
    case 'T':
    case 'L':
      out = dbf::Decimal{};
      if (dbf::TrimBoth(raw).empty()) return Reading::kBlank;
      return info_->type == 'L' ? Reading::kBlank : Reading::kUnreadable;
    default:
      if (dbf::ParseNumber(raw, out)) return Reading::kValue;
      return dbf::TrimBoth(raw).empty() ? Reading::kBlank : Reading::kUnreadable;
  }
  return read ? Reading::kValue : Reading::kUnreadable;
}

TField::Reading TField::Moment(std::int64_t& days, std::uint32_t& milliseconds) const {
  const std::string_view raw = Raw();
  days = 0;
  milliseconds = 0;
  if (info_->type == 'T') {
    if (AllBlanks(raw) || raw.find_first_not_of('\0') == std::string_view::npos)
      return Reading::kBlank;
    if (dbf::BinaryDateTime(raw, days, milliseconds)) return Reading::kValue;
    days = 0;
    milliseconds = 0;
    return Reading::kUnreadable;
  }
  if (info_->type == 'L') return Reading::kBlank;
  const bool binary = info_->type == 'Y' || info_->type == 'I' || info_->type == 'B';
  if (binary ? AllBlanks(raw) : dbf::TrimBoth(raw).empty()) return Reading::kBlank;
  if (info_->type == 'N' || info_->type == 'F' || binary) return Reading::kUnreadable;
  int y, m, d;
  if (!dbf::ParseDate(raw, y, m, d)) return Reading::kUnreadable;
  days = dbf::DayNumber(y, m, d);
  return Reading::kValue;
}

void TField::NoteUnreadable() const {
  // A walk reaches its rows at rising places; a later walk that reads the column again reaches
  // places already counted.
  const std::uint64_t place = table_->position_;
  if (table_->eof_ || place < unreadable_.nextPlace) return;
  unreadable_.nextPlace = place + 1;
  ++unreadable_.count;
  const std::int32_t record = table_->RecNo();
  std::vector<UnreadableValue>& first = unreadable_.first;
  if (first.size() == kUnreadableSamples && record > first.back().record) return;
  if (first.size() == kUnreadableSamples) first.pop_back();
  const auto at = std::find_if(first.begin(), first.end(),
                               [&](const UnreadableValue& v) { return v.record > record; });
  first.insert(at, UnreadableValue{record, std::string(Raw())});
}

const std::u16string& TField::AsString() const {
  text_.clear();
  const std::string_view raw = Raw();
  const auto ascii = [&](std::string_view text) {
    for (const char c : text) text_.push_back(static_cast<char16_t>(c));
  };
  switch (info_->type) {
    case 'N':
    case 'F':
    case 'Y':
    case 'I':
    case 'B': {
      dbf::Decimal d;
      const Reading r = Number(d);
      if (r == Reading::kUnreadable) NoteUnreadable();
      if (r != Reading::kValue) break;
      if (info_->type == 'N' || info_->type == 'F') {
        ascii(dbf::TrimBoth(raw));
      } else if (info_->type == 'B') {
        // The shortest text that reads back as the same double.
        double value;
        dbf::BinaryDouble(raw, d, value);
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        ascii(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
      } else {
        ascii(dbf::DecimalText(d, info_->type == 'Y' ? 4 : info_->decimals));
      }
      break;
    }
    case 'D':
    case 'T': {
      std::int64_t days;
      std::uint32_t ms;
      const Reading r = Moment(days, ms);
      if (r == Reading::kUnreadable) NoteUnreadable();
      if (r != Reading::kValue) break;
      int y, m, d;
      dbf::CivilDate(days, y, m, d);
      char buffer[40];
      int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
      if (info_->type == 'T') {
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n),
                           " %02u:%02u:%02u", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60);
        if (ms % 1000 != 0)
          n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%03u",
                             ms % 1000);
      }
      ascii(std::string_view(buffer, static_cast<std::size_t>(n)));
      break;
    }
    case 'L': {
      const int v = dbf::ParseLogical(raw);
      if (v >= 0) text_ = v == 1 ? u"True" : u"False";
      break;
    }
    default:
      platform::DecodeCodePageAppend(table_->file_->codePage(), dbf::TrimTrailing(raw), text_);
      break;
  }
  return text_;
}

std::int32_t TField::AsInteger() const {
  if (info_->type == 'L') return dbf::ParseLogical(Raw()) == 1 ? 1 : 0;
  dbf::Decimal d;
  std::int32_t v = 0;
  const Reading r = Number(d);
  if (r == Reading::kBlank) return 0;
  if (r == Reading::kValue && dbf::ToInteger(d, v)) return v;
  NoteUnreadable();
  return 0;
}

DateTime TField::AsDateTime() const {
  std::int64_t days;
  std::uint32_t ms;
  const Reading r = Moment(days, ms);
  if (r == Reading::kUnreadable) NoteUnreadable();
  return static_cast<DateTime>(days) + ms / 86'400'000.0;
}

Amount TField::AsCurrency() const {
  dbf::Decimal d;
  Amount v = 0;
  const Reading r = Number(d);
  if (r == Reading::kBlank) return 0;
  if (r == Reading::kValue && dbf::ToAmount(d, v)) return v;
  NoteUnreadable();
  return 0;
}

bool TField::AsBoolean() const {
  return dbf::ParseLogical(Raw()) == 1;
}

bool TField::IsNull() const {
  switch (info_->type) {
    case 'D':
    case 'T': {
      std::int64_t days;
      std::uint32_t ms;
      return Moment(days, ms) != Reading::kValue;
    }
    case 'L':
      return dbf::ParseLogical(Raw()) < 0;
    case 'N':
    case 'F':
    case 'Y':
    case 'I':
    case 'B': {
      dbf::Decimal d;
      return Number(d) != Reading::kValue;
    }
    default:
      return dbf::TrimTrailing(Raw()).empty();
  }
}

// ---------------------------------------------------------------------------------------------
// TUniTable

TUniTable::TUniTable(TUniConnection* connection, std::u16string tableName)
    : TableName(std::move(tableName)) {
  SetConnection(connection);
}

TUniTable::~TUniTable() {
  SetConnection(nullptr);
}

void TUniTable::SetConnection(TUniConnection* connection) {
  if (connection_ == connection) return;
  Close();
  if (connection_ != nullptr) {
    auto& list = connection_->tables_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  connection_ = connection;
  if (connection_ != nullptr) connection_->tables_.push_back(this);
}

void TUniTable::Open() {
  Close();
  if (connection_ == nullptr || !connection_->Connected())
    throw Error(u"Table " + TableName + u": not connected");
  const std::u16string path = connection_->TablePath(TableName);
  std::unique_ptr<dbf::ByteSource> source = dbf::OpenFileSource(path);
  if (source == nullptr) throw Error(u"Table file " + path + u" cannot be opened");
  OpenSource(std::move(source), path);
}

void TUniTable::OpenSource(std::unique_ptr<dbf::ByteSource> source, const std::u16string& name) {
  Close();
  auto file = std::make_unique<dbf::DbfFile>(std::move(source), name);
  int orderField = -1;
  if (!IndexFieldNames.empty()) {
    orderField = file->FieldIndex(IndexFieldNames);
    if (orderField < 0)
      throw Error(u"Table " + name + u": no column " + IndexFieldNames + u" to order by");
  }
  file_ = std::move(file);
  name_ = name;
  fields_.reserve(file_->fields().size());
  for (const dbf::FieldInfo& info : file_->fields()) fields_.push_back(TField(this, &info));
  record_.assign(file_->recordLength(), ' ');
  current_ = record_.data();
  try {
    BuildOrder(orderField);
  } catch (...) {
    Close();
    throw;
  }
  First();
}

void TUniTable::Close() {
  file_.reset();
  fields_.clear();
  record_.clear();
  current_ = nullptr;
  order_.clear();
  order_.shrink_to_fit();
  window_.clear();
  window_.shrink_to_fit();
  windowFirst_ = 0;
  windowCount_ = 0;
  gather_.clear();
  gather_.shrink_to_fit();
  run_.clear();
  run_.shrink_to_fit();
  inFileOrder_ = true;
  end_ = 0;
  position_ = 0;
  eof_ = true;
  rowCount_ = 0;
  deletedCount_ = 0;
}

int TUniTable::CodePage() const {
  return file_ ? file_->codePage() : platform::kAnsiCodePage;
}

TField* TUniTable::FindField(std::u16string_view name) {
  if (!file_) return nullptr;
  const int index = file_->FieldIndex(name);
  return index < 0 ? nullptr : &fields_[static_cast<std::size_t>(index)];
}

TField& TUniTable::FieldByName(std::u16string_view name) {
  TField* field = FindField(name);
  if (field == nullptr) {
    const std::u16string table = TableName.empty() ? name_ : TableName;
    throw TableError(table, u"Field '" + std::u16string(name) + u"' not found in table " + table);
  }
  return *field;
}

void TUniTable::BuildOrder(int orderField) {
  const std::uint32_t slots = std::min<std::uint32_t>(file_->slotCount(), INT32_MAX);
  const dbf::FieldInfo* field =
      orderField < 0 ? nullptr : &file_->fields()[static_cast<std::size_t>(orderField)];
  const OrderKind kind = field == nullptr ? OrderKind::kNone : KindOf(field->type);
  const TextOrder textOrder(file_->codePage());
  const auto cannotRead = [&] {
    return TableError(name_, u"Table " + name_ + u": a record cannot be read");
  };
  const auto valueOf = [&](const char* record) {
    return std::string_view(record + field->offset, field->length);
  };

  // Visits the rows in file order, while visit(slot, record) returns true; counts the rows and
  // the deleted records on the way.
  std::int32_t rows = 0, deleted = 0;
  const auto walk = [&](auto visit) {
    rows = 0;
    deleted = 0;
    end_ = slots;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
      const char* record = file_->Record(slot);
      if (record == nullptr) throw cannotRead();
      // The end mark where the header counts another record: the file was cut short there.
      if (record[0] == kEndMark) {
        throw dbf::TableDamage(name_, u"record " + Utf8ToUtf16(std::to_string(slot + 1)) +
                                          u" of the " + Utf8ToUtf16(std::to_string(slots)) +
                                          u" the header counts starts with the end mark 0x1A");
      }
      if (record[0] == kDeleted) {
        ++deleted;
        continue;
      }
      if (!visit(slot, record)) return false;
      ++rows;
    }
    return true;
  };

  // First pass: whether the file is already in order (the common case). It stops at the first
  // row out of order.
  dbf::OrderKey previousKey;
  std::string previousText;
  const bool inOrder = walk([&](std::uint32_t, const char* record) {
    if (kind == OrderKind::kKey) {
      const dbf::OrderKey key = KeyOf(field->type, valueOf(record));
      if (rows > 0 && key < previousKey) return false;
      previousKey = key;
    } else if (kind == OrderKind::kText) {
      if (rows > 0 && textOrder.Compare(valueOf(record), previousText) < 0) return false;
      previousText.assign(valueOf(record));
    }
    return true;
  });
  inFileOrder_ = inOrder;
  if (!inOrder) {
    // Second pass: the index. Ties keep file order (the slot breaks them).
    std::vector<std::uint64_t> order;
    // Most order columns are whole numbers or dates: their 32-bit keys sort with the slot as
    // one 64-bit word, which is all the memory the index needs.
    bool compact = kind == OrderKind::kKey;
    if (compact) {
      compact = walk([&](std::uint32_t slot, const char* record) {
        std::uint32_t key;
        if (!dbf::CompactOrderKey(field->type, valueOf(record), key)) return false;
        order.push_back(static_cast<std::uint64_t>(key) << 32 | slot);
        return true;
      });
      if (compact) std::sort(order.begin(), order.end());
    }
    if (!compact && kind == OrderKind::kKey) {
      struct Entry {
        dbf::OrderKey key;
        std::uint32_t slot;
      };
      std::vector<Entry> entries;
      walk([&](std::uint32_t slot, const char* record) {
        entries.push_back({KeyOf(field->type, valueOf(record)), slot});
        return true;
      });
      std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.key < y.key) return true;
        if (y.key < x.key) return false;
        return x.slot < y.slot;
      });
      order.clear();
      order.reserve(entries.size());
      for (const Entry& e : entries) order.push_back(e.slot);
    } else if (kind == OrderKind::kText) {
      const std::size_t width = field->length;
      std::string values;
      walk([&](std::uint32_t slot, const char* record) {
        values.append(record + field->offset, width);
        order.push_back(slot);
        return true;
      });
      std::vector<std::uint32_t> rank(order.size());
      std::iota(rank.begin(), rank.end(), 0u);
      const auto valueAt = [&](std::uint32_t i) {
        return std::string_view(values.data() + static_cast<std::size_t>(i) * width, width);
      };
      std::sort(rank.begin(), rank.end(), [&](std::uint32_t x, std::uint32_t y) {
        const int c = textOrder.Compare(valueAt(x), valueAt(y));
        return c != 0 ? c < 0 : x < y;
      });
      for (std::uint32_t& r : rank) r = static_cast<std::uint32_t>(order[r]);
      for (std::size_t i = 0; i < rank.size(); ++i) order[i] = rank[i];
    }
    for (std::uint64_t& entry : order) entry &= 0xFFFF'FFFFu;
    order.shrink_to_fit();
    order_ = std::move(order);
  }
  rowCount_ = rows;
  deletedCount_ = deleted;
}

void TUniTable::Load(std::uint32_t slot) {
  const char* record = file_->Record(slot);
  if (record == nullptr) throw TableError(name_, u"Table " + name_ + u": a record cannot be read");
  current_ = record;
  eof_ = false;
}

void TUniTable::LoadEmpty() {
  current_ = record_.data();
  eof_ = true;
}

void TUniTable::Show(std::uint32_t position) {
  if (position < windowFirst_ || position - windowFirst_ >= windowCount_) Gather(position);
  current_ = window_.data() + static_cast<std::size_t>(position - windowFirst_) * record_.size();
  eof_ = false;
}

void TUniTable::Gather(std::uint32_t first) {
  const std::size_t length = record_.size();
  const std::size_t count =
      std::min<std::size_t>(std::max<std::size_t>(1, kWindowBytes / length), order_.size() - first);
  if (window_.size() < count * length) window_.resize(count * length);
  gather_.clear();
  for (std::size_t i = 0; i < count; ++i) gather_.push_back(order_[first + i] << 32 | i);
  std::sort(gather_.begin(), gather_.end());

  const auto cannotRead = [&] {
    return TableError(name_, u"Table " + name_ + u": a record cannot be read");
  };
  const auto slotOf = [&](std::size_t k) { return static_cast<std::uint32_t>(gather_[k] >> 32); };
  const auto placeOf = [&](std::size_t k) {
    return window_.data() + static_cast<std::size_t>(gather_[k] & 0xFFFF'FFFFu) * length;
  };
  // Reading through a gap this small costs less than another read of the file.
  const std::uint32_t gapSlots = static_cast<std::uint32_t>(kGapBytes / length);
  const std::uint32_t runSlots =
      static_cast<std::uint32_t>(std::max<std::size_t>(1, kRunBytes / length));
  for (std::size_t i = 0; i < count;) {
    const std::uint32_t from = slotOf(i);
    std::size_t j = i + 1;
    while (j < count && slotOf(j) - slotOf(j - 1) <= gapSlots + 1 && slotOf(j) - from < runSlots)
      ++j;
    if (j == i + 1) {
      if (!file_->ReadSlots(from, 1, placeOf(i))) throw cannotRead();
    } else {
      const std::uint32_t n = slotOf(j - 1) - from + 1;
      if (run_.size() < n * length) run_.resize(n * length);
      if (!file_->ReadSlots(from, n, run_.data())) throw cannotRead();
      for (std::size_t k = i; k < j; ++k)
        std::memcpy(placeOf(k), run_.data() + static_cast<std::size_t>(slotOf(k) - from) * length,
                    length);
    }
    i = j;
  }
  windowFirst_ = first;
  windowCount_ = static_cast<std::uint32_t>(count);
}

std::uint32_t TUniTable::LiveFrom(std::uint32_t slot) {
  for (; slot < end_; ++slot) {
    const char* record = file_->Record(slot);
    if (record == nullptr)
      throw TableError(name_, u"Table " + name_ + u": a record cannot be read");
    if (record[0] != kDeleted) return slot;
  }
  return end_;
}

void TUniTable::First() {
  if (!file_) return;
  if (inFileOrder_) {
    position_ = LiveFrom(0);
    if (position_ < end_) return Load(position_);
  } else {
    position_ = 0;
    if (!order_.empty()) return Show(0);
  }
  LoadEmpty();
}

void TUniTable::Next() {
  if (!file_ || eof_) return;
  if (inFileOrder_) {
    position_ = LiveFrom(position_ + 1);
    if (position_ < end_) return Load(position_);
  } else {
    if (++position_ < order_.size()) return Show(position_);
  }
  LoadEmpty();
}

std::int32_t TUniTable::RecNo() const {
  if (!file_ || eof_) return 0;
  const std::uint32_t slot =
      inFileOrder_ ? position_ : static_cast<std::uint32_t>(order_[position_] & 0xFFFF'FFFFu);
  return static_cast<std::int32_t>(slot + 1);
}

}  // namespace ledgerix
