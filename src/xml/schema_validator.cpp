#include "xml/schema_validator.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <exception>
#include <string_view>

#include "base/unicode.h"
#include "xml/schema_compile.h"
#include "xml/schema_routing.h"
#include "xml/schema_text.h"
#include "xml/xml_library.h"

namespace ledgerix {

ShareValidator::ShareValidator(SchemaCheck::Form form, std::size_t keep, int share,
                               std::size_t shareRows, std::shared_ptr<SharedSchema> schema,
                               SchemaFollower* follower)
    : form_(form),
      keep_(keep),
      share_(share),
      shareRows_(shareRows),
      schema_(std::move(schema)),
      follower_(follower) {}

bool ShareValidator::Start() {
  std::string why;
  if (thread_.Start([this] { Run(); }, why)) return true;
  // No check: the writer hands over nothing, and the verdict says why.
  verdict_.failure = u"The check cannot start: " + Utf8ToUtf16(why);
  return false;
}

template <class F>
void ShareValidator::Safely(void* context, F f) {
  ShareValidator& validator = *static_cast<ShareValidator*>(context);
  try {
    f(validator);
  } catch (const std::exception& e) {
    if (validator.internalError_.empty()) validator.internalError_ = Utf8ToUtf16(e.what());
  }
}

// Records one complaint; only the first ones are described, the rest are counted.
void ShareValidator::Complain(const xmlError* error) {
  if (error == nullptr || error->level == XML_ERR_WARNING) return;
  const std::string_view message = error->message != nullptr ? error->message : "";
  const ComplaintPlace place = locator_.Locate(message);
  const CheckThread::RunEnd run = thread_.Run();
  const bool inRun = place.inRow && (run.given < 0 || place.row <= run.given);
  if (share_ != 0) {
    // The first thread reports all that lies outside the rows, and whether a row may stand
    // where it does among the root's children: that depends on what precedes the rows.
    if (!inRun) return;
    if (place.aboutOpen && place.depth == 2 && place.attribute.empty()) return;
  }
  ++verdict_.count;
  if (locator_.details().size() >= keep_) return;
  const std::int64_t row =
      place.inRow ? DocumentRow(place.row, share_, shareRows_, run.given, run.runRows) : 0;
  locator_.Describe(place, message, row);
  order_.emplace_back(inRun ? 1 : place.row == 0 && !place.inRow ? 0 : 2, row);
}

void ShareValidator::Follow(std::string_view localName, std::string_view nameSpace) {
  if (locator_.depth() == 2) {
    // The rows of the run come in the writer's order, and rows after it to both validators;
    // the run's end is known before any byte after it is handed over.
    const std::int64_t local = locator_.rows();
    const CheckThread::RunEnd run = thread_.Run();
    const bool afterRun = run.given >= 0 && local > run.given;
    if (locator_.inRow()) {
      follower_->ChildBegins(true, DocumentRow(local, share_, shareRows_, run.given, run.runRows),
                             share_ == 0 || !afterRun);
    } else {
      // A child before any row has none before it, whether or not the run's end is known yet;
      // another child ends the run: the rows before it are the run's and any seen after it.
      const std::int64_t before =
          local == 0       ? 0
          : run.given >= 0 ? run.runRows + (local - run.given)
                           : DocumentRow(local, share_, shareRows_, run.given, run.runRows);
      follower_->ChildBegins(false, before, share_ == 0);
    }
  }
  follower_->StartElement(localName, nameSpace, 0);
}

void ShareValidator::Run() {
  xmlSchemaValidCtxtPtr validator = nullptr;
  try {
    if (share_ == 0) schema_->Publish(CompiledSchema::Compile(form_));
    const CompiledSchema& schema = schema_->Await();
    if (schema.get() != nullptr) validator = xmlSchemaNewValidCtxt(schema.get());
    if (validator == nullptr) {
      verdict_.failure =
          schema.failure().empty()
              ? u"The schema " + Utf8ToUtf16(SchemaFileName(form_)) + u" cannot be used"
              : schema.failure();
    } else {
      Validate(validator);
    }
  } catch (const std::exception& e) {
    verdict_.checked = false;
    verdict_.failure = Utf8ToUtf16(e.what());
  }
  if (validator != nullptr) xmlSchemaFreeValidCtxt(validator);
  verdict_.details = std::move(locator_.details());
}

void ShareValidator::Validate(xmlSchemaValidCtxtPtr validator) {
  xmlSchemaSetValidStructuredErrors(
      validator,
      [](void* context, xmlErrorPtr error) {
        Safely(context, [&](ShareValidator& v) { v.Complain(error); });
      },
      this);

  // The parser's events come here first, and go on to the validator's own handlers (plugged in
  // by libxml2 without a handler of ours behind them): each element's text through a SchemaText,
  // so that the validator never holds a long text whole.
  xmlSAXHandlerPtr schemaSax = nullptr;
  void* schemaContext = nullptr;
  xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator, &schemaSax, &schemaContext);
  if (plug == nullptr) {
    verdict_.failure = u"The validator cannot be started";
    return;
  }
  schemaSax_ = schemaSax;
  schemaContext_ = schemaContext;
  SchemaText text([this](std::string_view piece) {
    schemaSax_->characters(schemaContext_, reinterpret_cast<const xmlChar*>(piece.data()),
                           static_cast<int>(piece.size()));
  });
  SchemaText cdata([this](std::string_view piece) {
    schemaSax_->cdataBlock(schemaContext_, reinterpret_cast<const xmlChar*>(piece.data()),
                           static_cast<int>(piece.size()));
  });
  text_ = &text;
  cdata_ = &cdata;

  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = [](void* context, const xmlChar* localname, const xmlChar* prefix,
                          const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                          int attributeCount, int defaulted, const xmlChar** attributes) {
    Safely(context, [&](ShareValidator& v) {
      v.EndText();
      const std::string_view name = XmlView(localname);
      v.locator_.StartElement(name, XmlView(uri));
      if (v.follower_ != nullptr) v.Follow(name, XmlView(uri));
      // Attributes come as five pointers each: local name, prefix, URI, value begin, value end.
      for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** a = attributes + 5 * i;
        const std::string_view value(reinterpret_cast<const char*>(a[3]),
                                     static_cast<std::size_t>(a[4] - a[3]));
        v.locator_.Attribute(XmlView(a[0]), value);
        if (v.follower_ != nullptr) v.follower_->Attribute(XmlView(a[0]), value);
      }
    });
    ShareValidator& v = *static_cast<ShareValidator*>(context);
    v.schemaSax_->startElementNs(v.schemaContext_, localname, prefix, uri, namespaceCount,
                                 namespaces, attributeCount, defaulted, attributes);
  };
  sax.endElementNs = [](void* context, const xmlChar* localname, const xmlChar* prefix,
                        const xmlChar* uri) {
    Safely(context, [](ShareValidator& v) {
      v.EndText();
      v.locator_.EndElement();
      if (v.follower_ != nullptr) v.follower_->EndElement();
    });
    ShareValidator& v = *static_cast<ShareValidator*>(context);
    v.schemaSax_->endElementNs(v.schemaContext_, localname, prefix, uri);
  };
  sax.characters = [](void* context, const xmlChar* chars, int length) {
    Safely(context, [&](ShareValidator& v) {
      const std::string_view text(reinterpret_cast<const char*>(chars),
                                  static_cast<std::size_t>(length));
      v.locator_.Text(text);
      if (v.follower_ != nullptr) v.follower_->Text(text);
      v.Pass(*v.text_, text);
    });
  };
  // Text is text however written: a CDATA section's too (the validator tells it apart only
  // where no text may stand).
  sax.cdataBlock = [](void* context, const xmlChar* chars, int length) {
    Safely(context, [&](ShareValidator& v) {
      const std::string_view text(reinterpret_cast<const char*>(chars),
                                  static_cast<std::size_t>(length));
      v.locator_.Text(text);
      if (v.follower_ != nullptr) v.follower_->Text(text);
      v.Pass(*v.cdata_, text);
    });
  };
  sax.ignorableWhitespace = sax.characters;
  // Errors of the parser itself (a document that is not well-formed).
  sax.serror = [](void* context, xmlErrorPtr error) {
    Safely(context, [&](ShareValidator& v) { v.Complain(error); });
  };

  xmlParserInputBufferPtr input = xmlParserInputBufferCreateIO(
      [](void* context, char* buffer, int length) {
        int n = -1;  // an error ends the parse
        Safely(context, [&](ShareValidator& v) { n = v.thread_.Read(buffer, length); });
        return n;
      },
      [](void*) { return 0; }, this, XML_CHAR_ENCODING_NONE);
  xmlParserCtxtPtr parser = input != nullptr ? xmlNewParserCtxt() : nullptr;
  xmlParserInputPtr stream =
      parser != nullptr ? xmlNewIOInputStream(parser, input, XML_CHAR_ENCODING_NONE) : nullptr;
  if (stream == nullptr) {
    // The stream takes the input over once made.
    if (input != nullptr) xmlFreeParserInputBuffer(input);
    if (parser != nullptr) xmlFreeParserCtxt(parser);
    xmlSchemaSAXUnplug(plug);
    verdict_.failure = u"The check cannot read the document";
    return;
  }
  // The context's own handler gives way to ours for the parse.
  xmlSAXHandlerPtr ownSax = parser->sax;
  parser->sax = &sax;
  parser->userData = this;
  parser->linenumbers = 1;
  inputPush(parser, stream);
  const int parsed = xmlParseDocument(parser);
  const bool wellFormed = parser->wellFormed != 0;
  const int parserError = parser->errNo;
  xmlSchemaSAXUnplug(plug);
  parser->sax = ownSax;
  xmlFreeParserCtxt(parser);
  text_ = cdata_ = nullptr;
  // As xmlSchemaValidateStream tells it: below 0 when the parse stopped short (the document is
  // not well-formed, or the validator failed), above 0 for a document that is not valid.
  if (parsed < 0) {
    result_ = -1;
  } else if (!wellFormed) {
    result_ = parserError != 0 ? parserError : 1;
  } else {
    result_ = xmlSchemaIsValid(validator) == 1 ? 0 : 1;
  }
  // The parse stopped short: the document is not well-formed (or the validator failed).
  malformed_ = result_ < 0;
  if (thread_.Abandoned()) {
    verdict_.failure = u"The check was abandoned";
  } else if (!internalError_.empty()) {
    verdict_.failure = internalError_;
  } else {
    verdict_.checked = true;
  }
}

// The text of the element open goes on to the validator, through `to`; a text of the other kind
// before it ends first.
void ShareValidator::Pass(SchemaText& to, std::string_view text) {
  SchemaText& other = &to == text_ ? *cdata_ : *text_;
  other.End();
  to.Add(text);
}

// An element begins or ends: its text is given whole to the validator.
void ShareValidator::EndText() {
  text_->End();
  cdata_->End();
}

}  // namespace ledgerix
