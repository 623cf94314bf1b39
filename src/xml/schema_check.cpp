#include "xml/schema_check.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/unicode.h"
#include "xml/embedded_schemas.h"

namespace ledgerix {

namespace {

constexpr std::size_t kBlock = 64 * 1024;  // bytes handed over at a time
constexpr std::size_t kQueued = 4;         // blocks waiting for a checking thread at most
// The beginning of a document, before its first row, kept for the second checking thread; a
// longer one is checked by one thread.
constexpr std::size_t kHeaderKept = 1 << 20;

constexpr std::string_view kRowElement = "PKPIRWiersz";
constexpr std::string_view kRowNumberElement = "K_1";

// The characters that end an element's name in a tag.
bool EndsName(char c) {
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The schemas name each other by their published addresses; every such address is served from
// the copy compiled into the program, and anything else is refused, so the check reads no file
// and never touches the network.
xmlParserInputPtr EmbeddedLoader(const char* url, const char* /*id*/, xmlParserCtxtPtr context) {
  if (url == nullptr || context == nullptr) return nullptr;
  const std::string_view address(url);
  const std::size_t slash = address.rfind('/');
  const bool published = address.starts_with("http://crd.gov.pl/xml/schematy/") ||
                         address.starts_with("http://www.mf.gov.pl/documents/") ||
                         address.starts_with("http://jpk.mf.gov.pl/");
  const schemas::EmbeddedFile* file = published && slash != std::string_view::npos
                                          ? schemas::FindFile(address.substr(slash + 1))
                                          : nullptr;
  if (file == nullptr) return nullptr;
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(reinterpret_cast<const char*>(file->data),
                                    static_cast<int>(file->size), XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) return nullptr;
  xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  // The address stays the schema's base, as if it had come from there.
  input->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
  return input;
}

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(EmbeddedLoader);
  });
}

const char* MainSchema(SchemaCheck::Form form) {
  switch (form) {
    case SchemaCheck::Form::Variant1:
      return "Schemat_JPK_PKPIR_v1-0.xsd";
    case SchemaCheck::Form::Variant3:
      return "Schemat_JPK_PKPIR(3)_v1-0.xsd";
    case SchemaCheck::Form::Variant2:
      break;
  }
  return "Schemat_JPK_PKPIR(2)_v1-0.xsd";
}

std::string_view View(const xmlChar* text) {
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text));
}

// The validator's message without namespace names ("{http://...}K_3" reads "K_3"; a set of
// values such as "{'1'}" stays) and without its line end.
std::u16string CleanMessage(std::string_view message) {
  std::string clean;
  clean.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '{') {
      const std::size_t close = message.find('}', i);
      const std::string_view inside = close == std::string_view::npos
                                          ? std::string_view()
                                          : message.substr(i + 1, close - i - 1);
      if (inside.find("://") != std::string_view::npos &&
          inside.find('\'') == std::string_view::npos) {
        i = close;
        continue;
      }
      // A long set of allowed values (currencies, tax offices) is cut after its first ones.
      constexpr std::size_t kSetShown = 40;
      if (inside.starts_with('\'') && inside.size() > kSetShown) {
        const std::size_t cut = inside.rfind(", ", kSetShown);
        if (cut != std::string_view::npos) {
          clean += '{';
          clean.append(inside.substr(0, cut));
          clean += ", ...}";
          i = close;
          continue;
        }
      }
    }
    clean.push_back(message[i]);
  }
  while (!clean.empty() && (clean.back() == '\n' || clean.back() == '\r' || clean.back() == ' ')) {
    clean.pop_back();
  }
  return Utf8ToUtf16(clean);
}

// The local name quoted after `label` ("Element '", "attribute '") in a message, or nothing.
std::string_view QuotedName(std::string_view message, std::string_view label) {
  const std::size_t at = message.find(label);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + label.size();
  const std::size_t end = message.find('\'', begin);
  if (end == std::string_view::npos) return {};
  std::string_view name = message.substr(begin, end - begin);
  const std::size_t brace = name.rfind('}');
  if (brace != std::string_view::npos) name.remove_prefix(brace + 1);
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

}  // namespace

// The compiled schema, made by the first checking thread and shared with the second: once
// compiled, a schema is only read, and each thread validates with a context of its own.
struct SchemaCheck::Compiled {
  std::mutex mutex;
  std::condition_variable done;
  bool ready = false;
  xmlSchemaPtr schema = nullptr;
  std::u16string failure;  // why there is none

  ~Compiled() {
    if (schema != nullptr) xmlSchemaFree(schema);
  }
  void Publish(xmlSchemaPtr compiled, std::u16string why) {
    {
      std::lock_guard lock(mutex);
      schema = compiled;
      failure = std::move(why);
      ready = true;
    }
    done.notify_all();
  }
  xmlSchemaPtr Await() {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return ready; });
    return schema;
  }
};

// One checking thread: its queue, shared with the writer, and what it keeps of the document as
// it goes.
struct SchemaCheck::State {
  State(Form f, std::size_t k, int s, std::size_t r, std::shared_ptr<Compiled> c)
      : form(f), keep(k), share(s), shareRows(r), compiled(std::move(c)) {
    fill.reserve(kBlock + 1024);
    for (std::string& block : ring) block.reserve(kBlock + 1024);
    reading.reserve(kBlock + 1024);
  }

  const Form form;
  const std::size_t keep;
  const int share;              // 0: the thread that compiles and reports all but others' rows
  const std::size_t shareRows;  // rows in a share; 0: no shares
  const std::shared_ptr<Compiled> compiled;

  // The writer's side: bytes not yet handed over, up to one block.
  std::string fill;

  // The queue: blocks handed over and not yet taken, in a ring; storage is swapped in and out,
  // never allocated per block.
  std::mutex mutex;
  std::condition_variable changed;
  std::array<std::string, kQueued> ring;
  std::size_t first = 0;   // the oldest block waiting
  std::size_t count = 0;   // blocks waiting
  bool ended = false;      // the writer handed over the last block
  bool abandoned = false;  // the writer gave up; the check stops
  bool stopped = false;    // the check reads no more (finished or failed)
  // Set by the writer when the rows' run ends, before it hands over anything after it: the rows
  // this thread was given, and the rows of the run in all. -1: the run goes on.
  std::int64_t given = -1;
  std::int64_t runRows = 0;

  // The checking thread's side.
  std::string reading;         // the block being parsed
  std::size_t readOffset = 0;  // how much of it the parser has taken
  std::thread thread;
  SchemaVerdict verdict;
  int result = 0;  // the validator's own result
  // For each complaint described: its part of the document (0 before the rows, 1 in the run of
  // rows, 2 after it) and its row, the keys that put the threads' complaints in document order.
  std::vector<std::pair<int, std::int64_t>> order;

  // The document as the checking thread has seen it so far.
  struct Open {
    std::string name;  // local name
    bool hasChildren = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // local name, value
    std::size_t attributeCount = 0;  // entries of `attributes` in use (the rest are spare)
  };
  std::vector<Open> stack;  // the open elements; entries past `depth` are spare storage
  std::size_t depth = 0;
  std::string text;  // the text of the element open last, since it was opened
  std::string endedName;
  std::string endedText;
  bool endedLeaf = false;
  std::size_t endedDepth = 0;  // 1: the root
  std::string section;
  std::int64_t row = 0;  // rows begun so far in what this thread was given
  bool inRow = false;
  std::string k1;
  bool k1Known = false;
  // Violations whose value or row number come later in the document: (index, depth).
  std::vector<std::pair<std::size_t, std::size_t>> pendingValues;
  std::vector<std::size_t> pendingK1;

  // The first error raised inside a callback of the validator; it may not pass through the
  // validator's C code, so it is kept here and ends the check as not done.
  std::u16string internalError;

  // Runs f on the state behind a callback's context, keeping an error from leaving the callback.
  template <class F>
  static void Safely(void* context, F f) {
    State& state = *static_cast<State*>(context);
    try {
      f(state);
    } catch (const std::exception& e) {
      if (state.internalError.empty()) state.internalError = Utf8ToUtf16(e.what());
    }
  }

  int Read(char* buffer, int length);
  void Run();
  xmlSchemaPtr Compile();
  void Validate(xmlSchemaValidCtxtPtr validator);
  void Complain(const xmlError* error);
  std::int64_t DocumentRow(std::int64_t local, std::int64_t given, std::int64_t runRows) const;
  void StartElement(const xmlChar* localname, int attributeCount, const xmlChar** attributes);
  void EndElement();
};

// The writer's side of the shares: a scan of the document's markup, just deep enough to find
// the root's children, and where the bytes go.
struct SchemaCheck::Split {
  // Header: before the first row (the bytes go to the first thread and are kept for the
  // second); Rows: in the run of rows (to the thread of the current share); After: after it,
  // or with no shares at all (to both threads, or the first alone).
  enum class Phase { Header, Rows, After };
  // Where the scan is: text, "<" seen, a start tag's name, inside a start tag, in a quoted
  // value, an end tag, "<!" seen, a comment, a CDATA section, a processing instruction.
  enum class Lex { Text, Open, Name, Tag, Quoted, EndTag, Bang, Comment, CData, Pi };
  // What a tag that begins among the root's children turns out to be.
  enum class Tag { Row, Other, End, Markup };

  Phase phase = Phase::Header;
  Lex lex = Lex::Text;
  std::size_t depth = 0;  // elements open
  char quote = 0;         // the quote that ends the value being read
  bool slash = false;     // the last character read in a start tag was "/"
  char before1 = 0;       // the last two characters read in a comment or the like
  char before2 = 0;
  bool deciding = false;  // a tag among the root's children waits for its name
  std::string name;       // its name so far (no more than the row's name and one more)
  std::string held;       // its bytes from earlier pieces
  std::string header;     // the document before its first row
  std::int64_t rows = 0;  // rows begun
  std::array<std::int64_t, 2> given{0, 0};  // rows given to each thread
  int share = 0;                            // the thread of the current share
  int to = 0;  // the thread the bytes go to now: the share's, or between rows the first
};

int SchemaCheck::State::Read(char* buffer, int length) {
  if (readOffset == reading.size()) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return count > 0 || ended || abandoned; });
    if (abandoned) return -1;
    if (count == 0) return 0;  // ended: the document is complete
    std::swap(reading, ring[first]);
    first = (first + 1) % kQueued;
    --count;
    readOffset = 0;
    lock.unlock();
    changed.notify_all();
  }
  const std::size_t n = std::min(static_cast<std::size_t>(length), reading.size() - readOffset);
  std::memcpy(buffer, reading.data() + readOffset, n);
  readOffset += n;
  return static_cast<int>(n);
}

void SchemaCheck::State::StartElement(const xmlChar* localname, int attributeCount,
                                      const xmlChar** attributes) {
  if (depth > 0) stack[depth - 1].hasChildren = true;
  if (stack.size() == depth) stack.emplace_back();
  Open& open = stack[depth++];
  open.name.assign(View(localname));
  open.hasChildren = false;
  open.attributeCount = 0;
  // Attributes come as five pointers each: local name, prefix, URI, value begin, value end.
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** a = attributes + 5 * i;
    if (open.attributes.size() == open.attributeCount) open.attributes.emplace_back();
    auto& [name, value] = open.attributes[open.attributeCount++];
    name.assign(View(a[0]));
    value.assign(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
  }
  text.clear();
  if (depth <= 2) {
    // A section begins (or the root): the place of later complaints changes.
    section.assign(open.name);
    pendingK1.clear();
    inRow = depth == 2 && open.name == kRowElement;
    if (inRow) {
      ++row;
      k1.clear();
      k1Known = false;
    }
  }
}

void SchemaCheck::State::EndElement() {
  if (depth == 0) return;
  Open& open = stack[--depth];
  endedName.assign(open.name);
  endedDepth = depth + 1;
  endedLeaf = !open.hasChildren;
  endedText.assign(endedLeaf ? text : std::string());
  text.clear();
  for (auto it = pendingValues.begin(); it != pendingValues.end();) {
    if (it->second != depth) {
      ++it;
      continue;
    }
    if (endedLeaf) verdict.details[it->first].value = Utf8ToUtf16(endedText);
    it = pendingValues.erase(it);
  }
  if (inRow && depth == 2 && endedName == kRowNumberElement && !k1Known) {
    k1.assign(endedText);
    k1Known = true;
    for (const std::size_t i : pendingK1) verdict.details[i].k1 = Utf8ToUtf16(k1);
    pendingK1.clear();
  }
}

// The row of the document that is the `local`-th row this thread was given: shares of
// `shareRows` rows go to the threads in turn; rows after the run come to the first thread only.
std::int64_t SchemaCheck::State::DocumentRow(std::int64_t local, std::int64_t givenRows,
                                             std::int64_t runTotal) const {
  if (shareRows == 0) return local;
  if (givenRows >= 0 && local > givenRows) return runTotal + (local - givenRows);
  const auto r = static_cast<std::int64_t>(shareRows);
  const std::int64_t index = local - 1;
  return ((index / r) * 2 + share) * r + index % r + 1;
}

// Records one complaint; only the first ones are described, the rest are counted.
void SchemaCheck::State::Complain(const xmlError* error) {
  if (error == nullptr || error->level == XML_ERR_WARNING) return;
  const std::string_view message = error->message != nullptr ? error->message : "";
  const std::string_view element = QuotedName(message, "Element '");
  const std::string_view attribute = QuotedName(message, "attribute '");
  const bool aboutOpen = !element.empty() && depth > 0 && stack[depth - 1].name == element;
  const bool aboutEnded = !aboutOpen && !element.empty() && endedName == element;
  // A complaint about the root itself lies in no section; any other lies in the section begun
  // last, which stays current until the next one begins.
  const bool root = (aboutOpen && depth == 1) || (aboutEnded && endedDepth == 1);
  const bool rowPlace = inRow && !root;
  std::int64_t givenRows, runTotal;
  {
    std::lock_guard lock(mutex);
    givenRows = given;
    runTotal = runRows;
  }
  const bool inRun = rowPlace && (givenRows < 0 || row <= givenRows);
  if (share != 0) {
    // The first thread reports all that lies outside the rows, and whether a row may stand
    // where it does among the root's children: that depends on what precedes the rows.
    if (!inRun) return;
    if (aboutOpen && depth == 2 && attribute.empty()) return;
  }
  ++verdict.count;
  if (verdict.details.size() >= keep) return;
  SchemaViolation v;
  v.message = CleanMessage(message);
  v.element = Utf8ToUtf16(element);
  v.section = Utf8ToUtf16(root ? stack[0].name : section);
  if (rowPlace) {
    v.row = DocumentRow(row, givenRows, runTotal);
    v.k1 = Utf8ToUtf16(k1);
  }
  const std::size_t index = verdict.details.size();
  if (aboutOpen) {
    // The element open last: its start was complained about.
    const Open& open = stack[depth - 1];
    if (!attribute.empty()) {
      for (std::size_t i = 0; i < open.attributeCount; ++i) {
        if (open.attributes[i].first == attribute) v.value = Utf8ToUtf16(open.attributes[i].second);
      }
    } else {
      pendingValues.emplace_back(index, depth - 1);
    }
  } else if (aboutEnded && endedLeaf) {
    // The element closed last: its text or its content was complained about.
    v.value = Utf8ToUtf16(endedText);
  }
  if (rowPlace && !k1Known) pendingK1.push_back(index);
  order.emplace_back(inRun ? 1 : row == 0 && !rowPlace ? 0 : 2, v.row);
  verdict.details.push_back(std::move(v));
}

// Compiles the schema of the form and hands it to the other thread, whatever happens.
xmlSchemaPtr SchemaCheck::State::Compile() {
  xmlSchemaParserCtxtPtr parser = nullptr;
  xmlSchemaPtr schema = nullptr;
  std::string schemaErrors;
  try {
    InitLibrary();
    const schemas::EmbeddedFile* main = schemas::FindFile(MainSchema(form));
    if (main != nullptr) {
      parser = xmlSchemaNewMemParserCtxt(reinterpret_cast<const char*>(main->data),
                                         static_cast<int>(main->size));
    }
    if (parser != nullptr) {
      xmlSchemaSetParserStructuredErrors(
          parser,
          [](void* context, xmlErrorPtr error) {
            if (error != nullptr && error->message != nullptr && error->level != XML_ERR_WARNING)
              static_cast<std::string*>(context)->append(error->message);
          },
          &schemaErrors);
      schema = xmlSchemaParse(parser);
    }
  } catch (...) {
    // Leaves the schema missing; the words below say so.
  }
  if (parser != nullptr) xmlSchemaFreeParserCtxt(parser);
  compiled->Publish(schema, schema != nullptr
                                ? std::u16string()
                                : u"The schema " + Utf8ToUtf16(MainSchema(form)) +
                                      u" cannot be compiled: " + CleanMessage(schemaErrors));
  return schema;
}

void SchemaCheck::State::Run() {
  xmlSchemaValidCtxtPtr validator = nullptr;
  try {
    const xmlSchemaPtr schema = share == 0 ? Compile() : compiled->Await();
    if (schema != nullptr) validator = xmlSchemaNewValidCtxt(schema);
    if (validator == nullptr) {
      std::lock_guard lock(compiled->mutex);
      verdict.failure = compiled->failure.empty()
                            ? u"The schema " + Utf8ToUtf16(MainSchema(form)) + u" cannot be used"
                            : compiled->failure;
    } else {
      Validate(validator);
    }
  } catch (const std::exception& e) {
    verdict.checked = false;
    verdict.failure = Utf8ToUtf16(e.what());
  }
  if (validator != nullptr) xmlSchemaFreeValidCtxt(validator);
  {
    std::lock_guard lock(mutex);
    stopped = true;
  }
  changed.notify_all();
}

void SchemaCheck::State::Validate(xmlSchemaValidCtxtPtr validator) {
  xmlSchemaSetValidStructuredErrors(
      validator,
      [](void* context, xmlErrorPtr error) {
        Safely(context, [&](State& s) { s.Complain(error); });
      },
      this);

  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = [](void* context, const xmlChar* localname, const xmlChar*, const xmlChar*,
                          int, const xmlChar**, int attributeCount, int,
                          const xmlChar** attributes) {
    Safely(context, [&](State& s) { s.StartElement(localname, attributeCount, attributes); });
  };
  sax.endElementNs = [](void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Safely(context, [](State& s) { s.EndElement(); });
  };
  sax.characters = [](void* context, const xmlChar* chars, int length) {
    Safely(context, [&](State& s) {
      s.text.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
    });
  };
  // Errors of the parser itself (a document that is not well-formed).
  sax.serror = [](void* context, xmlErrorPtr error) {
    Safely(context, [&](State& s) { s.Complain(error); });
  };

  xmlParserInputBufferPtr input = xmlParserInputBufferCreateIO(
      [](void* context, char* buffer, int length) {
        int n = -1;  // an error ends the parse
        Safely(context, [&](State& s) { n = s.Read(buffer, length); });
        return n;
      },
      [](void*) { return 0; }, this, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    verdict.failure = u"The check cannot read the document";
    return;
  }
  // The stream takes the input over, freed or not.
  result = xmlSchemaValidateStream(validator, input, XML_CHAR_ENCODING_NONE, &sax, this);
  bool abandonedNow;
  {
    std::lock_guard lock(mutex);
    abandonedNow = abandoned;
  }
  if (abandonedNow) {
    verdict.failure = u"The check was abandoned";
  } else if (!internalError.empty()) {
    verdict.failure = internalError;
  } else {
    verdict.checked = true;
  }
}

SchemaCheck::SchemaCheck(Form form, std::size_t keep, std::size_t shareRows)
    : compiled_(std::make_shared<Compiled>()),
      first_(std::make_unique<State>(form, keep, 0, shareRows, compiled_)),
      split_(std::make_unique<Split>()) {
  State* state = first_.get();
  try {
    first_->thread = std::thread([state] { state->Run(); });
  } catch (const std::system_error& e) {
    // No check: the writer hands over nothing, and the verdict says why.
    first_->verdict.failure = u"The check cannot start: " + Utf8ToUtf16(e.what());
    first_->stopped = true;
  }
  if (shareRows == 0 || first_->stopped) RowsEnd();
}

SchemaCheck::~SchemaCheck() {
  for (State* state : {first_.get(), second_.get()}) {
    if (state == nullptr || !state->thread.joinable()) continue;
    {
      std::lock_guard lock(state->mutex);
      state->abandoned = true;
    }
    state->changed.notify_all();
  }
  for (State* state : {first_.get(), second_.get()}) {
    if (state != nullptr && state->thread.joinable()) state->thread.join();
  }
}

void SchemaCheck::Write(std::string_view bytes) {
  Split& s = *split_;
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t done = 0;  // the bytes before are routed, or held with the tag being decided
  std::size_t i = 0;
  // Settles where the tag being decided goes, with its bytes so far.
  const auto decide = [&](Split::Tag tag) {
    if (tag == Split::Tag::Row) {
      RowBegins();
    } else if (tag != Split::Tag::Markup && s.phase == Split::Phase::Rows) {
      RowsEnd();
    }
    s.deciding = false;
    if (!s.held.empty()) {
      Route(s.held);
      s.held.clear();
    }
  };
  while (i < n && (s.phase == Split::Phase::Header || s.phase == Split::Phase::Rows)) {
    const char c = p[i];
    switch (s.lex) {
      case Split::Lex::Text: {
        const void* lt = std::memchr(p + i, '<', n - i);
        if (lt == nullptr) {
          i = n;
          break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(lt) - p);
        s.lex = Split::Lex::Open;
        if (s.depth == 1) {
          // A child of the root begins: what precedes it goes where it belongs, and the tag
          // waits until its name tells where it goes.
          Route(bytes.substr(done, i - done));
          done = i;
          if (s.phase == Split::Phase::After) break;  // the beginning was too long to keep
          s.deciding = true;
          s.name.clear();
        }
        ++i;
        break;
      }
      case Split::Lex::Open:
        if (c == '/') {
          s.lex = Split::Lex::EndTag;
          if (s.deciding) decide(Split::Tag::End);
        } else if (c == '!' || c == '?') {
          s.lex = c == '!' ? Split::Lex::Bang : Split::Lex::Pi;
          s.before1 = s.before2 = 0;
          if (s.deciding) decide(Split::Tag::Markup);
        } else {
          s.lex = Split::Lex::Name;
          s.slash = false;
          if (s.deciding) s.name.assign(1, c);
        }
        ++i;
        break;
      case Split::Lex::Name: {
        std::size_t end = i;
        while (end < n && !EndsName(p[end])) ++end;
        if (s.deciding && s.name.size() <= kRowElement.size()) {
          s.name.append(p + i, std::min(end - i, kRowElement.size() + 1 - s.name.size()));
        }
        i = end;
        if (i < n) {
          if (s.deciding) decide(s.name == kRowElement ? Split::Tag::Row : Split::Tag::Other);
          s.lex = Split::Lex::Tag;  // the name's end again, inside the tag
        }
        break;
      }
      case Split::Lex::Tag:
        for (; i < n; ++i) {
          const char t = p[i];
          if (t == '"' || t == '\'') {
            s.quote = t;
            s.lex = Split::Lex::Quoted;
            ++i;
            break;
          }
          if (t == '>') {
            if (!s.slash) ++s.depth;
            s.lex = Split::Lex::Text;
            ++i;
            break;
          }
          s.slash = t == '/';
        }
        break;
      case Split::Lex::Quoted: {
        const void* q = std::memchr(p + i, s.quote, n - i);
        if (q == nullptr) {
          i = n;
          break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
        s.slash = false;
        s.lex = Split::Lex::Tag;
        break;
      }
      case Split::Lex::EndTag: {
        const void* gt = std::memchr(p + i, '>', n - i);
        if (gt == nullptr) {
          i = n;
          break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(gt) - p) + 1;
        if (s.depth > 0) --s.depth;
        s.lex = Split::Lex::Text;
        if (s.depth == 1 && s.phase == Split::Phase::Rows && s.to != 0) {
          // A row of the second thread ended: what lies between it and the next child of the
          // root goes to the first thread, which reports all that lies outside the rows.
          Route(bytes.substr(done, i - done));
          done = i;
          s.to = 0;
        }
        break;
      }
      case Split::Lex::Bang:
        if (c == '-') {
          s.lex = Split::Lex::Comment;
        } else if (c == '[') {
          s.lex = Split::Lex::CData;
        } else {
          // A document type declaration, or no markup this scan knows: one thread checks the
          // rest.
          RowsEnd();
        }
        ++i;
        break;
      case Split::Lex::Comment:
      case Split::Lex::CData:
      case Split::Lex::Pi: {
        const char closing = s.lex == Split::Lex::Comment ? '-'
                             : s.lex == Split::Lex::CData ? ']'
                                                          : '?';
        const bool ends =
            c == '>' && s.before1 == closing && (s.lex == Split::Lex::Pi || s.before2 == closing);
        s.before2 = s.before1;
        s.before1 = c;
        if (ends) s.lex = Split::Lex::Text;
        ++i;
        break;
      }
    }
  }
  const std::string_view rest = bytes.substr(done);
  if (s.deciding) {
    s.held.append(rest);
  } else {
    Route(rest);
  }
}

void SchemaCheck::Route(std::string_view bytes) {
  if (bytes.empty()) return;
  Split& s = *split_;
  switch (s.phase) {
    case Split::Phase::Header:
      Append(*first_, bytes);
      if (s.header.size() + bytes.size() > kHeaderKept) {
        RowsEnd();  // too long a beginning to keep for a second thread: one thread checks it all
      } else {
        s.header.append(bytes);
      }
      break;
    case Split::Phase::Rows:
      Append(s.to == 0 ? *first_ : *second_, bytes);
      break;
    case Split::Phase::After:
      Append(*first_, bytes);
      if (second_) Append(*second_, bytes);
      break;
  }
}

void SchemaCheck::Append(State& state, std::string_view bytes) {
  state.fill.append(bytes);
  if (state.fill.size() >= kBlock) Push(state);
}

// Hands the filled block over, waiting while the queue is full; a check that stopped reading
// takes nothing more.
void SchemaCheck::Push(State& s) {
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] { return s.count < kQueued || s.stopped; });
    if (!s.stopped) {
      std::swap(s.fill, s.ring[(s.first + s.count) % kQueued]);
      ++s.count;
    }
  }
  s.changed.notify_all();
  s.fill.clear();
}

// A row begins: the first of a share goes to the other thread, which starts with the first row
// it is given.
void SchemaCheck::RowBegins() {
  Split& s = *split_;
  s.phase = Split::Phase::Rows;
  const auto shareRows = static_cast<std::int64_t>(first_->shareRows);
  const int to = static_cast<int>((s.rows / shareRows) % 2);
  if (to != s.share) {
    State& from = s.share == 0 ? *first_ : *second_;
    // What the thread has of its share, so that it need not wait for its next share.
    if (!from.fill.empty()) Push(from);
    if (!second_ && !StartSecond()) {
      RowsEnd();  // the first thread takes the rest
      return;
    }
    s.share = to;
  }
  s.to = to;
  ++s.rows;
  ++s.given[static_cast<std::size_t>(to)];
}

// The run of rows ends, or the scan gives up before it: both threads learn how many rows they
// were given, and what follows goes to both.
void SchemaCheck::RowsEnd() {
  Split& s = *split_;
  s.phase = Split::Phase::After;
  s.header = std::string();
  for (State* state : {first_.get(), second_.get()}) {
    if (state == nullptr) continue;
    std::lock_guard lock(state->mutex);
    state->given = s.given[static_cast<std::size_t>(state->share)];
    state->runRows = s.rows;
  }
}

bool SchemaCheck::StartSecond() {
  Split& s = *split_;
  auto second =
      std::make_unique<State>(first_->form, first_->keep, 1, first_->shareRows, compiled_);
  State* state = second.get();
  try {
    second->thread = std::thread([state] { state->Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  second_ = std::move(second);
  // The document's beginning, as the first thread had it.
  for (std::size_t at = 0; at < s.header.size(); at += kBlock) {
    Append(*second_, std::string_view(s.header).substr(at, kBlock));
  }
  s.header = std::string();
  return true;
}

SchemaVerdict SchemaCheck::Finish() {
  Split& s = *split_;
  if (!first_->thread.joinable()) return first_->verdict;
  if (s.phase == Split::Phase::Rows) RowsEnd();
  if (!s.held.empty()) {
    // A tag cut short by the end of the document.
    Route(s.held);
    s.held.clear();
  }
  for (State* state : {first_.get(), second_.get()}) {
    if (state == nullptr) continue;
    if (!state->fill.empty()) Push(*state);
    {
      std::lock_guard lock(state->mutex);
      state->ended = true;
    }
    state->changed.notify_all();
  }
  for (State* state : {first_.get(), second_.get()}) {
    if (state != nullptr) state->thread.join();
  }

  State& a = *first_;
  if (!a.verdict.checked) return a.verdict;
  if (second_ && !second_->verdict.checked) return second_->verdict;
  SchemaVerdict verdict;
  verdict.checked = true;
  verdict.count = a.verdict.count;
  if (!second_) {
    verdict.details = std::move(a.verdict.details);
  } else {
    // Both threads' complaints in document order: each thread's are in order already.
    State& b = *second_;
    verdict.count += b.verdict.count;
    std::size_t i = 0, j = 0;
    while (verdict.details.size() < a.keep &&
           (i < a.verdict.details.size() || j < b.verdict.details.size())) {
      const bool fromA = j == b.verdict.details.size() ||
                         (i < a.verdict.details.size() && a.order[i] < b.order[j]);
      verdict.details.push_back(std::move(fromA ? a.verdict.details[i++] : b.verdict.details[j++]));
    }
  }
  // Whatever the validator found without saying it in words still fails the document.
  const State* failing = a.result != 0                     ? &a
                         : second_ && second_->result != 0 ? second_.get()
                                                           : nullptr;
  if (failing != nullptr && verdict.count == 0) {
    ++verdict.count;
    SchemaViolation v;
    v.section = Utf8ToUtf16(failing->section);
    v.message = failing->result > 0 ? u"The document is not valid (error " +
                                          Utf8ToUtf16(std::to_string(failing->result)) + u")"
                                    : u"The validator failed";
    if (a.keep > 0) verdict.details.push_back(std::move(v));
  }
  return verdict;
}

SchemaCheck::Form SchemaFormOf(std::int32_t warForm) {
  if (warForm == 1) return SchemaCheck::Form::Variant1;
  return warForm == 3 ? SchemaCheck::Form::Variant3 : SchemaCheck::Form::Variant2;
}

namespace schemas {

const EmbeddedFile* FindFile(std::string_view name) {
  for (std::size_t i = 0; i < kFileCount; ++i) {
    if (name == kFiles[i].name) return &kFiles[i];
  }
  return nullptr;
}

}  // namespace schemas

}  // namespace ledgerix
