/*
 * Finds table files in a connected directory, opens them together with their memo files, and walks
 * the rows that are not deleted, in file order or by one column. A connection and its tables point
 * at each other, so SetConnection and both destructors keep the two sides in step. Opening goes
 * from Open through OpenFile to OpenSource, which checks the file, memo and order column in locals
 * before the members take them over, and ends on the first row. First and Next show a row by
 * pointing current_ at its bytes, or at a blank record once no row is left.
 */
#include "dbf/table.h"

#include <algorithm>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace ledgerix {

namespace {

bool EndsWithDbf(const std::u16string& name) {
  static constexpr std::u16string_view kExtension = u".DBF";
  // A shorter name would make the index below wrap around zero; for a name of six characters the
  // comparison starts at index 2.
  if (name.size() < kExtension.size()) return false;
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (WielkaLitera(name[name.size() - kExtension.size() + i]) != kExtension[i]) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TUniConnection

TUniConnection::~TUniConnection() {
  // Tables may outlive the connection, so their pointers are cleared. This is done directly, as
  // SetConnection would erase from the list while the loop walks it.
  Disconnect();
  for (TUniTable* table : tables_) table->connection_ = nullptr;
}

void TUniConnection::Connect() {
  // Comes before the check, so a failed Connect leaves the connection disconnected and its tables
  // closed.
  Disconnect();
  if (Database.empty() || !platform::DirectoryExists(Database))
    throw Error(u"Cannot connect to the tables in " + Database + u": no such directory");
  directory_ = Database;
  // TablePath simply joins directory_ and the file name, so the separator must be there.
  if (directory_.back() != platform::PathSeparator()) directory_ += platform::PathSeparator();
  connected_ = true;
}

void TUniConnection::Disconnect() {
  if (!connected_) return;
  // Closed tables stay on the list and can be opened again after the next Connect.
  for (TUniTable* table : tables_) table->Close();
  connected_ = false;
}

std::u16string TUniConnection::TablePath(const std::u16string& tableName) const {
  if (!connected_) throw Error(u"Table " + tableName + u": not connected");
  if (tableName.empty()) throw Error(u"No table name given");
  for (const char16_t c : tableName) {
    // A wildcard could match other tables' files, and a separator would lead to another directory;
    // both slashes are refused on every platform.
    if (c == u'*' || c == u'?' || c == u'/' || c == u'\\' || c == platform::PathSeparator())
      throw Error(u"Invalid table name " + tableName);
  }
  const std::u16string file = EndsWithDbf(tableName) ? tableName : tableName + u".dbf";
  // The callers' file system ignores letter case: the file is found whatever its case; a name
  // of exactly that case wins, and among others the first in code-unit order.
  std::vector<std::u16string> names = platform::ListaPlikow(directory_ + file);
  if (names.empty()) throw Error(u"Table file " + directory_ + file + u" not found");
  if (std::find(names.begin(), names.end(), file) != names.end()) return directory_ + file;
  // Asked for a.dbf with only A.DBF and a.DBF there, this takes A.DBF, as capitals have the lower
  // code units.
  return directory_ + *std::min_element(names.begin(), names.end());
}

// ---------------------------------------------------------------------------------------------
// TUniTable

TUniTable::TUniTable(TUniConnection* connection, std::u16string tableName)
    : TableName(std::move(tableName)) {
  SetConnection(connection);
}

TUniTable::~TUniTable() {
  // Closes the table and takes it off the connection's list, which would otherwise keep a dangling
  // pointer.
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
  OpenFile(connection_->TablePath(TableName));
}

void TUniTable::OpenFile(const std::u16string& path) {
  std::unique_ptr<dbf::ByteSource> source = dbf::OpenFileSource(path);
  if (source == nullptr) throw Error(u"Table file " + path + u" cannot be opened");
  // The memo file beside the table, of its name (any letter case), if there is one; whether the
  // table needs it, its layout tells.
  std::size_t dot = path.find_last_of(u'.');
  std::size_t slash = path.size();
  while (slash > 0 && !platform::IsPathSeparator(path[slash - 1])) --slash;
  // A dot counts only within the file name: in d.x/tab the dot is at 1 and the name starts at 4,
  // so the extension goes behind the whole path.
  if (dot == std::u16string::npos || dot < slash) dot = path.size();
  std::unique_ptr<dbf::ByteSource> memo;
  std::u16string memoPath;
  for (const char16_t* extension : {u".dbt", u".fpt"}) {
    const std::vector<std::u16string> names =
        platform::ListaPlikow(path.substr(0, dot) + extension);
    if (names.empty()) continue;
    memoPath = path.substr(0, slash) + *std::min_element(names.begin(), names.end());
    // A null source is no error yet: OpenSource complains only if the table has memo columns, and
    // a filled memoPath then tells an unreadable file from a missing one.
    memo = dbf::OpenFileSource(memoPath);
    break;
  }
  OpenSource(std::move(source), path, std::move(memo), memoPath);
}

void TUniTable::OpenSource(std::unique_ptr<dbf::ByteSource> source, const std::u16string& name,
                           std::unique_ptr<dbf::ByteSource> memo, const std::u16string& memoName) {
  Close();
  auto file = std::make_unique<dbf::DbfFile>(
      std::move(source), name,
      connection_ != nullptr ? connection_->DefaultCodePage : platform::kAnsiCodePage);
  const bool memoColumns = std::any_of(file->fields().begin(), file->fields().end(),
                                       [](const dbf::FieldInfo& f) { return f.type == 'M'; });
  std::unique_ptr<dbf::MemoFile> memoFile;
  if (memoColumns) {
    if (memo == nullptr) {
      throw dbf::TableDamage(name, memoName.empty() ? u"its memo file (.dbt or .fpt) is missing"
                                                    : u"its memo file cannot be read");
    }
    memoFile = std::make_unique<dbf::MemoFile>(std::move(memo), dbf::MemoFormatOf(memoName),
                                               file->version() == 0x83, name);
  }
  // Stays -1 when no order is asked for.
  int orderField = -1;
  if (!IndexFieldNames.empty()) {
    orderField = file->FieldIndex(IndexFieldNames);
    if (orderField < 0)
      throw Error(u"Table " + name + u": no column " + IndexFieldNames + u" to order by");
  }
  file_ = std::move(file);
  memo_ = std::move(memoFile);
  name_ = name;
  fields_.reserve(file_->fields().size());
  // Fields stand in the file's column order, so FindField can use a column's index here. Each is
  // given the address of its FieldInfo inside file_.
  for (const dbf::FieldInfo& info : file_->fields()) fields_.push_back(TField(this, &info));
  record_.assign(file_->recordLength(), ' ');
  current_ = record_.data();
  try {
    // The members are already set here, so a failure must close the table again rather than leave
    // it half open.
    BuildOrder(orderField);
  } catch (...) {
    Close();
    throw;
  }
  First();
}

void TUniTable::Close() {
  // The sort goes first (after the thread that merges it): it reads the file, and its scratch
  // files go with it.
  ahead_.reset();
  sort_.reset();
  order_.reset();
  file_.reset();
  memo_.reset();
  fields_.clear();
  record_.clear();
  current_ = nullptr;
  first_.clear();
  first_.shrink_to_fit();
  walk_ = Walk::kFileOrder;
  firstSlot_ = 0;
  slot_ = 0;
  end_ = 0;
  position_ = 0;
  // With eof_ set and file_ gone, Next does nothing and RecNo gives 0.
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
    throw TableError(Label(),
                     u"Field '" + std::u16string(name) + u"' not found in table " + Label());
  }
  return *field;
}

TableError TUniTable::CannotRead() const {
  return TableError(Label(), u"Table " + name_ + u": a record cannot be read");
}

void TUniTable::Load(std::uint32_t slot) {
  const char* record = file_->Record(slot);
  if (record == nullptr) throw CannotRead();
  current_ = record;
  eof_ = false;
}

void TUniTable::LoadEmpty() {
  current_ = record_.data();
  eof_ = true;
}

// Gives the first slot from the given one on that is not deleted, or end_ if there is none. With
// end_ 4 and slots 1 and 2 deleted, 1 gives 3.
std::uint32_t TUniTable::LiveFrom(std::uint32_t slot) {
  for (; slot < end_; ++slot) {
    const char* record = file_->Record(slot);
    if (record == nullptr) throw CannotRead();
    if (record[0] != dbf::kDeletedMark) return slot;
  }
  return end_;
}

void TUniTable::First() {
  if (!file_) return;
  position_ = 0;
  switch (walk_) {
    case Walk::kFileOrder:
      position_ = LiveFrom(0);
      if (position_ < end_) return Load(position_);
      break;
    case Walk::kFirstOnly:
      // The first row is shown from its own copy in first_, without a sort.
      current_ = first_.data();
      slot_ = firstSlot_;
      eof_ = false;
      return;
    case Walk::kSorted:
      return ShowSorted(SortStep(true));
  }
  LoadEmpty();
}

void TUniTable::Next() {
  if (!file_ || eof_) return;
  switch (walk_) {
    case Walk::kFileOrder:
      position_ = LiveFrom(position_ + 1);
      if (position_ < end_) return Load(position_);
      break;
    case Walk::kFirstOnly:
      // The walk stands on the first row, which the sort's first row is.
      SortRows();
      // This step lands on the row already shown, so its result is dropped; the step after it
      // gives the second row.
      SortStep(true);
      ++position_;
      return ShowSorted(SortStep(false));
    case Walk::kSorted:
      ++position_;
      return ShowSorted(SortStep(false));
  }
  LoadEmpty();
}

std::int32_t TUniTable::RecNo() const {
  if (!file_ || eof_) return 0;
  // Slots count from 0 and record numbers from 1, leaving 0 for no row. Only in file order is
  // position_ a slot; otherwise it counts the rows walked.
  return static_cast<std::int32_t>((walk_ == Walk::kFileOrder ? position_ : slot_) + 1);
}

bool TUniTable::ReadMemo(std::string_view pointer, std::string& out) const {
  return memo_ != nullptr && memo_->Read(pointer, out);
}

}  // namespace ledgerix
