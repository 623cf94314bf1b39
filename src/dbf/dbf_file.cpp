#include "dbf/dbf_file.h"

#include <algorithm>
#include <cstring>

#include "base/binary_values.h"
#include "base/error.h"
#include "base/unicode.h"
#include "platform/codepage.h"
#include "platform/input_file.h"
#include "support/text.h"

namespace ledgerix::dbf {

namespace {

class FileSource final : public ByteSource {
 public:
  bool Open(const std::u16string& path) { return file_.Open(path); }
  std::uint64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    return file_.ReadAt(offset, buffer, size);
  }

 private:
  platform::InputFile file_;
};

class BytesSource final : public ByteSource {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(size, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string_view bytes_;
};

std::u16string Hex(unsigned value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return std::u16string{u'0', u'x', kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// More fields than any dBase producer allows: a list this long has no end.
constexpr std::size_t kMaxFields = 4096;
// Records a table may hold: row numbers are 32-bit signed.
constexpr std::uint32_t kMaxRecords = 0x7FFF'FFFF;
// Slots read at once while walking in file order.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::u16string& path) {
  auto source = std::make_unique<FileSource>();
  if (!source->Open(path)) return nullptr;
  return source;
}

std::unique_ptr<ByteSource> MemorySource(std::string_view bytes) {
  return std::make_unique<BytesSource>(bytes);
}

int CodePageOfLanguageDriver(std::uint8_t id) {
  int cp = 0;
  switch (id) {
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
      cp = 437;
      break;
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
      cp = 850;
      break;
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
    case 0x64:
    case 0x87:
      cp = 852;
      break;
    case 0x26:
    case 0x65:
      cp = 866;
      break;
    case 0x69:
      cp = 620;  // Mazovia
      break;
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59:
      cp = 1252;
      break;
    case 0xC8:
      cp = 1250;
      break;
    case 0xC9:
      cp = 1251;
      break;
    default:
      return 0;
  }
  return platform::CodePageSupported(cp) ? cp : 0;
}

DbfFile::DbfFile(std::unique_ptr<ByteSource> source, const std::u16string& name,
                 int defaultCodePage)
    : source_(std::move(source)) {
  const auto fail = [&](const std::u16string& why) -> void { throw TableDamage(name, why); };
  const auto number = [](std::uint64_t n) { return Utf8ToUtf16(std::to_string(n)); };
  const std::uint64_t size = source_->Size();
  unsigned char head[68] = {};
  if (size < 32 || source_->ReadAt(0, reinterpret_cast<char*>(head), 32) != 32)
    fail(u"the file is too short for a table header");

  version_ = head[0];
  const bool level7 = (version_ & 0x07) == 4;
  // dBase III to 5, Clipper, FoxBASE+, FoxPro and Visual FoxPro share the layout of dBase III;
  // dBase 7 has longer field descriptors. dBase II (0x02) has a layout of its own.
  const bool dBase3 = (version_ & 0x07) == 3 || (version_ & 0x07) == 5 || version_ == 0x30 ||
                      version_ == 0x31 || version_ == 0x32;
  if (!level7 && !dBase3) fail(u"not a dBase III table (version byte " + Hex(version_) + u")");
  const auto headerCount = static_cast<std::uint32_t>(LittleEndian(head + 4, 4));
  const auto headerLength = static_cast<std::uint32_t>(LittleEndian(head + 8, 2));
  const auto headerRecordLength = static_cast<std::uint32_t>(LittleEndian(head + 10, 2));
  languageDriver_ = head[29];
  const int named = CodePageOfLanguageDriver(languageDriver_);
  codePage_ = named != 0 ? named : defaultCodePage;

  const std::uint64_t start = level7 ? 68 : 32;
  const std::uint64_t descriptor = level7 ? 48 : 32;
  if (size < start) fail(u"the file is too short for a table header");
  // The records start at the header length, which may lie past the field list's terminator
  // (Clipper, Visual FoxPro) but never before the first descriptor or beyond the file.
  if (headerLength <= start || headerLength > size) {
    fail(u"the header length " + number(headerLength) +
         (headerLength > size ? u" lies beyond the end of the file (" + number(size) + u" bytes)"
                              : u" leaves no room for the field list"));
  }
  const std::uint64_t window =
      std::min<std::uint64_t>(headerLength, start + kMaxFields * descriptor + 1);
  std::string header(static_cast<std::size_t>(window - start), '\0');
  if (source_->ReadAt(start, header.data(), header.size()) != header.size())
    fail(u"the header cannot be read");

  struct Raw {
    std::string name;
    char type;
    std::uint32_t length;
    std::uint8_t decimals;
  };
  std::vector<Raw> raw;
  std::uint64_t pos = 0;  // within header
  bool terminated = false;
  while (pos < header.size()) {
    const auto* d = reinterpret_cast<const unsigned char*>(header.data() + pos);
    if (d[0] == 0x0D || d[0] == 0x00) {
      terminated = true;
      break;
    }
    if (pos + descriptor > header.size()) break;
    if (raw.size() == kMaxFields) fail(u"the field list has no end");
    const std::size_t nameBytes = level7 ? 32 : 11;
    std::string fieldName(reinterpret_cast<const char*>(d), nameBytes);
    fieldName.resize(std::min(fieldName.find('\0'), fieldName.size()));
    while (!fieldName.empty() && fieldName.back() == ' ') fieldName.pop_back();
    const std::size_t typeAt = level7 ? 32 : 11;
    raw.push_back({std::move(fieldName), static_cast<char>(d[typeAt]), d[typeAt + (level7 ? 1 : 5)],
                   d[typeAt + (level7 ? 2 : 6)]});
    pos += descriptor;
  }
  // Without a terminator the field list must run to the header length.
  if (!terminated && start + pos + descriptor <= headerLength) fail(u"the field list has no end");
  dataStart_ = headerLength;

  // Some producers keep the high byte of a long text field's length in its decimals; that
  // reading is taken only when it is what makes the fields fill the stated record length.
  std::uint64_t plain = 0, extended = 0;
  for (const Raw& f : raw) {
    plain += f.length;
    extended += f.type == 'C' ? f.length + 256u * f.decimals : f.length;
  }
  const bool useExtended = plain + 1 != headerRecordLength && extended + 1 == headerRecordLength;

  std::uint32_t offset = 1;
  fields_.reserve(raw.size());
  for (const Raw& f : raw) {
    FieldInfo info;
    info.name = platform::DecodeCodePage(codePage_, f.name);
    info.type = f.type;
    info.length = useExtended && f.type == 'C' ? f.length + 256u * f.decimals : f.length;
    info.decimals = useExtended && f.type == 'C' ? 0 : f.decimals;
    info.offset = offset;
    // A field without bytes holds no value, and whatever follows it is read from the wrong
    // place when the producer meant it to have some.
    if (info.length == 0) fail(u"the field " + info.name + u" has length 0");
    offset += info.length;
    fields_.push_back(std::move(info));
  }
  // The header's record length and the field list must describe the same records.
  if (headerRecordLength != offset) {
    fail(u"the fields make records of " + number(offset) + u" bytes, the header says " +
         number(headerRecordLength));
  }
  recordLength_ = headerRecordLength;
  // Every record the header counts must be there; bytes after them (the end mark, padding)
  // are no records.
  const std::uint64_t present = (size - dataStart_) / recordLength_;
  if (headerCount > present) {
    fail(u"the header counts " + number(headerCount) + u" records, the file holds " +
         number(present));
  }
  if (headerCount > kMaxRecords)
    fail(u"the header counts " + number(headerCount) + u" records, more than a table can hold");
  slotCount_ = headerCount;
}

int DbfFile::FieldIndex(std::u16string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::u16string& n = fields_[i].name;
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < n.size() && same; ++k)
      same = WielkaLitera(n[k]) == WielkaLitera(name[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

const char* DbfFile::Record(std::uint32_t slot) {
  if (slot >= slotCount_) return nullptr;
  if (slot >= bufferFirst_ && slot - bufferFirst_ < bufferCount_) {
    lastSlot_ = slot;
    return buffer_.data() + static_cast<std::size_t>(slot - bufferFirst_) * recordLength_;
  }
  // In file order a whole block is read at once; a jump reads the one slot.
  std::uint32_t count = 1;
  if (slot == lastSlot_ + 1 || slot == 0) {
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, kBlockBytes / recordLength_);
    count = std::min(perBlock, slotCount_ - slot);
  }
  const std::size_t bytes = static_cast<std::size_t>(count) * recordLength_;
  if (buffer_.size() < bytes) buffer_.resize(bytes);
  const std::size_t got = source_->ReadAt(
      dataStart_ + static_cast<std::uint64_t>(slot) * recordLength_, buffer_.data(), bytes);
  bufferFirst_ = slot;
  bufferCount_ = static_cast<std::uint32_t>(got / recordLength_);
  lastSlot_ = slot;
  if (bufferCount_ == 0) return nullptr;
  return buffer_.data();
}

bool DbfFile::ReadSlots(std::uint32_t first, std::uint32_t count, char* out) {
  if (first > slotCount_ || count > slotCount_ - first) return false;
  const std::size_t bytes = static_cast<std::size_t>(count) * recordLength_;
  return source_->ReadAt(dataStart_ + static_cast<std::uint64_t>(first) * recordLength_, out,
                         bytes) == bytes;
}

}  // namespace ledgerix::dbf
