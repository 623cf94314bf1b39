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
constexpr std::size_t kQueued = 4;         // blocks waiting for the check at most

constexpr std::string_view kRowElement = "PKPIRWiersz";
constexpr std::string_view kRowNumberElement = "K_1";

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
  return form == SchemaCheck::Form::Variant1 ? "Schemat_JPK_PKPIR_v1-0.xsd"
                                             : "Schemat_JPK_PKPIR(2)_v1-0.xsd";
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

// What the two threads share, and what the checking thread keeps of the document as it goes.
struct SchemaCheck::State {
  explicit State(Form f, std::size_t k) : form(f), keep(k) {}

  const Form form;
  const std::size_t keep;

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

  // The checking thread's side.
  std::string reading;         // the block being parsed
  std::size_t readOffset = 0;  // how much of it the parser has taken
  std::thread thread;
  SchemaVerdict verdict;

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
  std::int64_t row = 0;  // rows begun so far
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
  void Complain(const xmlError* error);
  void StartElement(const xmlChar* localname, int attributeCount, const xmlChar** attributes);
  void EndElement();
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

// Records one complaint; only the first ones are described, the rest are counted.
void SchemaCheck::State::Complain(const xmlError* error) {
  if (error == nullptr || error->level == XML_ERR_WARNING) return;
  ++verdict.count;
  if (verdict.details.size() >= keep) return;
  const std::string_view message = error->message != nullptr ? error->message : "";
  SchemaViolation v;
  v.message = CleanMessage(message);
  const std::string_view element = QuotedName(message, "Element '");
  const std::string_view attribute = QuotedName(message, "attribute '");
  v.element = Utf8ToUtf16(element);
  const bool aboutOpen = !element.empty() && depth > 0 && stack[depth - 1].name == element;
  const bool aboutEnded = !aboutOpen && !element.empty() && endedName == element;
  // A complaint about the root itself lies in no section; any other lies in the section begun
  // last, which stays current until the next one begins.
  const bool root = (aboutOpen && depth == 1) || (aboutEnded && endedDepth == 1);
  v.section = Utf8ToUtf16(root ? stack[0].name : section);
  const bool rowPlace = inRow && !root;
  if (rowPlace) {
    v.row = row;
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
  verdict.details.push_back(std::move(v));
}

void SchemaCheck::State::Run() {
  xmlSchemaParserCtxtPtr parser = nullptr;
  xmlSchemaPtr schema = nullptr;
  xmlSchemaValidCtxtPtr validator = nullptr;
  try {
    InitLibrary();
    const schemas::EmbeddedFile* main = schemas::FindFile(MainSchema(form));
    if (main != nullptr) {
      parser = xmlSchemaNewMemParserCtxt(reinterpret_cast<const char*>(main->data),
                                         static_cast<int>(main->size));
    }
    std::string schemaErrors;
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
    if (schema != nullptr) validator = xmlSchemaNewValidCtxt(schema);
    if (validator == nullptr) {
      verdict.failure = u"The schema " + Utf8ToUtf16(MainSchema(form)) + u" cannot be compiled: " +
                        CleanMessage(schemaErrors);
    } else {
      xmlSchemaSetValidStructuredErrors(
          validator,
          [](void* context, xmlErrorPtr error) {
            Safely(context, [&](State& s) { s.Complain(error); });
          },
          this);

      xmlSAXHandler sax;
      std::memset(&sax, 0, sizeof sax);
      sax.initialized = XML_SAX2_MAGIC;
      sax.startElementNs = [](void* context, const xmlChar* localname, const xmlChar*,
                              const xmlChar*, int, const xmlChar**, int attributeCount, int,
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
      } else {
        // The stream takes the input over, freed or not.
        const int result =
            xmlSchemaValidateStream(validator, input, XML_CHAR_ENCODING_NONE, &sax, this);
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
          // Whatever the validator found without saying it in words still fails the document.
          if (result != 0 && verdict.count == 0) {
            ++verdict.count;
            SchemaViolation v;
            v.section = Utf8ToUtf16(section);
            v.message = result > 0 ? u"The document is not valid (error " +
                                         Utf8ToUtf16(std::to_string(result)) + u")"
                                   : u"The validator failed";
            if (verdict.details.size() < keep) verdict.details.push_back(std::move(v));
          }
        }
      }
    }
  } catch (const std::exception& e) {
    verdict.checked = false;
    verdict.failure = Utf8ToUtf16(e.what());
  }
  if (validator != nullptr) xmlSchemaFreeValidCtxt(validator);
  if (schema != nullptr) xmlSchemaFree(schema);
  if (parser != nullptr) xmlSchemaFreeParserCtxt(parser);
  {
    std::lock_guard lock(mutex);
    stopped = true;
  }
  changed.notify_all();
}

SchemaCheck::SchemaCheck(Form form, std::size_t keep)
    : state_(std::make_unique<State>(form, keep)) {
  fill_.reserve(kBlock + 1024);
  for (std::string& block : state_->ring) block.reserve(kBlock + 1024);
  state_->reading.reserve(kBlock + 1024);
  State* state = state_.get();
  try {
    state_->thread = std::thread([state] { state->Run(); });
  } catch (const std::system_error& e) {
    // No check: the writer hands over nothing, and the verdict says why.
    state_->verdict.failure = u"The check cannot start: " + Utf8ToUtf16(e.what());
    state_->stopped = true;
  }
}

SchemaCheck::~SchemaCheck() {
  if (state_->thread.joinable()) {
    {
      std::lock_guard lock(state_->mutex);
      state_->abandoned = true;
    }
    state_->changed.notify_all();
    state_->thread.join();
  }
}

void SchemaCheck::Write(std::string_view bytes) {
  fill_.append(bytes);
  if (fill_.size() >= kBlock) Push();
}

// Hands the filled block over, waiting while the queue is full; a check that stopped reading
// takes nothing more.
void SchemaCheck::Push() {
  State& s = *state_;
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] { return s.count < kQueued || s.stopped; });
    if (!s.stopped) {
      std::swap(fill_, s.ring[(s.first + s.count) % kQueued]);
      ++s.count;
    }
  }
  s.changed.notify_all();
  fill_.clear();
}

SchemaVerdict SchemaCheck::Finish() {
  State& s = *state_;
  if (!s.thread.joinable()) return s.verdict;
  if (!fill_.empty()) Push();
  {
    std::lock_guard lock(s.mutex);
    s.ended = true;
  }
  s.changed.notify_all();
  s.thread.join();
  return s.verdict;
}

SchemaCheck::Form SchemaFormOf(std::uint8_t warForm) {
  return warForm == 1 ? SchemaCheck::Form::Variant1 : SchemaCheck::Form::Variant2;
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
