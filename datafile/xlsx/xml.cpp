/*
 * Runs an expat parse over XML that comes whole or in pieces and passes its events to the caller's
 * handlers. Run gives expat the object itself as user data, so the static callbacks can find it,
 * split the names and call onStart, onEnd or onText. A failure from a handler, or a document type,
 * goes through Stop, which keeps it for Run to return. At, Length and Tag ask the live parser
 * about the current event, so they are for use inside a handler only.
 */
#include "datafile/xlsx/xml.h"

#include <expat.h>

#include <limits>
#include <memory>

namespace meresszim::datafile {
namespace {

// A space cannot stand in an XML name, so it cleanly parts the local name from the prefix.
constexpr char kNameSeparator = ' ';
constexpr std::size_t kPieceLength = std::size_t{1} << 20;

// A name as expat gives it: "uri local prefix", "uri local" or "local".
XmlName Split(const char* name) {
  std::string_view text(name);
  const std::size_t first = text.find(kNameSeparator);
  if (first == std::string_view::npos) return {text, {}, {}};
  const std::string_view uri = text.substr(0, first);
  text.remove_prefix(first + 1);
  const std::size_t second = text.find(kNameSeparator);
  if (second == std::string_view::npos) return {text, {}, uri};
  return {text.substr(0, second), text.substr(second + 1), uri};
}

}  // namespace

bool InMainNamespace(XmlName name) {
  return name.uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
         name.uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

std::optional<std::string_view> Attribute(const char** attributes, std::string_view local) {
  for (const char** at = attributes; *at != nullptr; at += 2) {
    // Prefixes are ignored: asked for "id", this also takes "r:id", and the first match wins.
    if (Split(*at).local == local) return std::string_view(at[1]);
  }
  return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> AttributeValueIn(std::string_view tag,
                                                                    std::string_view local) {
  constexpr std::string_view kSpace = " \t\r\n";
  // Skips the element's name. In <c r="B2"> the search for r starts at 2, finds the quotes at 5
  // and 8, and returns [6, 8).
  std::size_t at = tag.find_first_of(" \t\r\n/>");
  for (;;) {
    at = tag.find_first_not_of(kSpace, at);
    if (at == std::string_view::npos || tag[at] == '/' || tag[at] == '>') return std::nullopt;
    const std::size_t nameEnd = tag.find_first_of(" \t\r\n=", at);
    if (nameEnd == std::string_view::npos) return std::nullopt;
    const std::string_view name = tag.substr(at, nameEnd - at);
    // Without a '=' npos + 1 wraps to 0, so the search lands on the tag's '<', which is no quote,
    // and nothing is returned.
    const std::size_t quote = tag.find_first_not_of(kSpace, tag.find('=', nameEnd) + 1);
    if (quote == std::string_view::npos || (tag[quote] != '"' && tag[quote] != '\'')) {
      return std::nullopt;
    }
    const std::size_t close = tag.find(tag[quote], quote + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const bool declaration = name == "xmlns" || name.starts_with("xmlns:");
    // A declaration such as xmlns:r would otherwise pass for an attribute r. For a name without a
    // colon npos + 1 is 0, which keeps the whole name.
    if (!declaration && name.substr(name.find(':') + 1) == local) {
      return std::pair{quote + 1, close};
    }
    at = close + 1;
  }
}

Failure BadPart() { return NotDataFile("a munkafüzet egyik része nem olvasható XML"); }

MaybeFailure XmlParse::Run(std::string_view xml) {
  if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return TooMuchData();
  }
  // In pieces: given the whole text at once, expat would keep a copy of it.
  std::size_t at = 0;
  // Once the text is used up, substr gives an empty piece, the sign of the end.
  return Run([&]() -> Outcome<std::string_view> {
    const std::string_view piece = xml.substr(at, kPieceLength);
    at += piece.size();
    return piece;
  });
}

MaybeFailure XmlParse::Run(const NextPiece& next) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreateNS("UTF-8", kNameSeparator), &XML_ParserFree);
  if (!parser) return NoRoomInMemory();
  parser_ = parser.get();
  // Without this expat leaves out the prefix, and Split could not report it.
  XML_SetReturnNSTriplet(parser_, 1);
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &XmlParse::Started, &XmlParse::Ended);
  XML_SetCharacterDataHandler(parser_, &XmlParse::Characters);
  XML_SetStartDoctypeDeclHandler(parser_, &XmlParse::Doctype);
  XML_Status status = XML_STATUS_OK;
  MaybeFailure failed;
  for (bool last = false; status == XML_STATUS_OK && !last;) {
    Outcome<std::string_view> piece = next();
    if (!piece.ok()) {
      failed = piece.failure();
      break;
    }
    // The empty piece is still handed to expat as the final one, so that an element left open is
    // reported.
    last = piece.value().empty();
    status = XML_Parse(parser_, piece.value().data(), static_cast<int>(piece.value().size()),
                       last ? XML_TRUE : XML_FALSE);
  }
  parser_ = nullptr;
  // Comes before the status: a stopped parse also ends in an error, and BadPart would hide the
  // handler's own failure.
  if (failure_) return failure_;
  if (failed) return failed;
  if (status != XML_STATUS_OK) return BadPart();
  return std::nullopt;
}

std::string_view XmlParse::Tag() const {
  // Expat keeps the text of the current event in its buffer.
  int offset = 0;
  int size = 0;
  const char* context = XML_GetInputContext(parser_, &offset, &size);
  const int length = XML_GetCurrentByteCount(parser_);
  if (context == nullptr || offset < 0 || length < 0 || offset + length > size) return {};
  return std::string_view(context + offset, static_cast<std::size_t>(length));
}

std::uint32_t XmlParse::At() const {
  return static_cast<std::uint32_t>(XML_GetCurrentByteIndex(parser_));
}

std::uint32_t XmlParse::Length() const {
  return static_cast<std::uint32_t>(XML_GetCurrentByteCount(parser_));
}

void XmlParse::Stop(Failure failure) {
  // Expat may still report the end of a self-closing element after a stop in its start handler.
  failure_ = std::move(failure);
  XML_StopParser(parser_, XML_FALSE);
}

void XmlParse::Started(void* data, const char* name, const char** attributes) {
  XmlParse& self = Of(data);
  if (MaybeFailure failed = self.onStart(Split(name), attributes)) self.Stop(*failed);
}

void XmlParse::Ended(void* data, const char* name) {
  XmlParse& self = Of(data);
  if (MaybeFailure failed = self.onEnd(Split(name))) self.Stop(*failed);
}

void XmlParse::Characters(void* data, const char* text, int length) {
  // Expat may split one run of text over several calls, so onText has to gather the pieces.
  Of(data).onText(std::string_view(text, static_cast<std::size_t>(length)));
}

void XmlParse::Doctype(void* data, const char*, const char*, const char*, int) {
  Of(data).Stop(BadPart());
}

}  // namespace meresszim::datafile
