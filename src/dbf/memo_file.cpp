/*
 * Finds memo texts through the block pointers kept in table records. The constructor fixes the
 * file's size and block size, which later reads are checked against. Read turns a pointer into a
 * block number, and ReadBlock turns that into an offset and takes the text by its stated length or
 * up to its end mark. A bad header throws, while a bad pointer or block only makes the read return
 * false.
 */
#include "dbf/memo_file.h"

#include <algorithm>
#include <utility>

#include "base/binary_values.h"
#include "base/unicode.h"

namespace ledgerix::dbf {

namespace {

// The result holds 32 bits, so bytes may be at most 4. The bytes 02 00 give 512.
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// dBase IV marks a block that carries its length.
constexpr unsigned char kLengthMark[] = {0xFF, 0xFF, 0x08, 0x00};
// A memo is read in pieces of this size while its end is sought.
constexpr std::size_t kPiece = 4096;

}  // namespace

// A name shorter than four characters has no extension here and, like any other than .FPT, counts
// as dBase.
MemoFile::Format MemoFormatOf(std::u16string_view fileName) {
  const std::u16string_view ext = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : u"";
  std::u16string upper(ext);
  for (char16_t& c : upper) c = WielkaLitera(c);
  return upper == u".FPT" ? MemoFile::Format::kFoxPro : MemoFile::Format::kDbase;
}

MemoFile::MemoFile(std::unique_ptr<ByteSource> source, Format format, bool dBase3,
                   const std::u16string& table)
    : source_(std::move(source)), format_(format) {
  size_ = source_->Size();
  unsigned char head[kHeaderLength];
  if (size_ < kHeaderLength ||
      source_->ReadAt(0, reinterpret_cast<char*>(head), kHeaderLength) != kHeaderLength) {
    throw TableDamage(table, u"the memo file is shorter than its header");
  }
  if (format_ == Format::kFoxPro) {
    blockSize_ = BigEndian(head + 6, 2);
  } else if (!dBase3) {
    blockSize_ = static_cast<std::uint32_t>(LittleEndian(head + 20, 2));
    // A dBase IV header may leave the size at zero, which means the default of 512 here.
    if (blockSize_ == 0) blockSize_ = kHeaderLength;
  }
  // Only a FoxPro header can still give zero at this point; ReadBlock divides by the block size.
  if (blockSize_ == 0) throw TableDamage(table, u"the memo file names no block size");
}

bool MemoFile::Read(std::string_view pointer, std::string& out) {
  out.clear();
  std::uint64_t block = 0;
  if (pointer.size() == 4) {
    block = LittleEndian(pointer.data(), 4);
  } else {
    std::size_t i = 0;
    while (i < pointer.size() && (pointer[i] == ' ' || pointer[i] == '\0')) ++i;
    std::size_t digits = 0;
    for (; i < pointer.size() && pointer[i] >= '0' && pointer[i] <= '9'; ++i, ++digits) {
      // Twelve digits at most keep the number far below the 64-bit limit.
      if (digits == 12) return false;  // beyond any file
      block = block * 10 + static_cast<std::uint64_t>(pointer[i] - '0');
    }
    while (i < pointer.size() && (pointer[i] == ' ' || pointer[i] == '\0')) ++i;
    // Anything left after the digits and blanks, as in "12 3", spoils the whole pointer.
    if (i != pointer.size()) return false;
  }
  return block == 0 || ReadBlock(block, out);
}

bool MemoFile::ReadBlock(std::uint64_t block, std::string& out) {
  const std::uint64_t start = block * blockSize_;
  // Dividing back shows that the product did not wrap. Block 3 of 512 bytes starts at 1536.
  if (start / blockSize_ != block || start >= size_) return false;
  unsigned char head[8] = {};
  // A short read is no failure yet, as an unmarked dBase text may start in the file's last few
  // bytes.
  const std::size_t got = source_->ReadAt(start, reinterpret_cast<char*>(head), sizeof head);
  std::uint64_t from = start, length = 0;
  if (format_ == Format::kFoxPro) {
    if (got < sizeof head) return false;
    from = start + 8;
    length = BigEndian(head + 4, 4);
  } else if (got == sizeof head && std::equal(head, head + 4, kLengthMark)) {
    // dBase IV: the length counts the eight bytes before the text.
    if (LittleEndian(head + 4, 4) < 8) return false;
    from = start + 8;
    // A stored length of 20 means 12 bytes of text; the test above keeps the subtraction from
    // wrapping.
    length = LittleEndian(head + 4, 4) - 8;
  } else {
    // dBase III: the text runs to the first 0x1A, or to the end of the file.
    for (std::uint64_t at = start; at < size_;) {
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - at));
      const std::size_t before = out.size();
      out.resize(before + piece);
      const std::size_t n = source_->ReadAt(at, out.data() + before, piece);
      out.resize(before + n);
      // Earlier pieces have been searched already, so the search starts at the new one.
      const std::size_t end = out.find('\x1A', before);
      if (end != std::string::npos) {
        out.resize(end);
        return true;
      }
      if (n < piece) break;
      at += n;
    }
    return true;
  }
  // The first test keeps size_ - from from wrapping. Both come before the resize, so a false
  // length cannot claim more memory than the file's size.
  if (from > size_ || length > size_ - from) return false;
  out.resize(static_cast<std::size_t>(length));
  if (source_->ReadAt(from, out.data(), out.size()) != out.size()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace ledgerix::dbf
