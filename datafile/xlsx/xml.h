#pragma once
// The workbook's XML parts read with expat, each event with its place in the text, so that an
// edit can copy the markup around what it changes. No part of a workbook declares a document
// type, so one that does is refused before any entity in it is expanded.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "datafile/failure.h"

struct XML_ParserStruct;

namespace meresszim::datafile {

// An element's or attribute's name: its local part, its prefix ("x" of "x:row") and its
// namespace, each empty when it has none.
struct XmlName {
  std::string_view local;
  std::string_view prefix;
  std::string_view uri;
};

// Whether the name is of a workbook's own namespace (transitional or strict).
bool InMainNamespace(XmlName name);

// The value of the attribute of local name `local`, or nothing.
std::optional<std::string_view> Attribute(const char** attributes, std::string_view local);

// Where the value of that attribute stands in the start tag `tag` as written, between its
// quotes: [first, second), counted from the tag's start; nothing when the tag has no such
// attribute.
std::optional<std::pair<std::size_t, std::size_t>> AttributeValueIn(std::string_view tag,
                                                                    std::string_view local);

Failure BadPart();

// One expat parse; the handlers see where in the text each event is.
class XmlParse {
 public:
  using StartHandler = std::function<MaybeFailure(XmlName, const char**)>;
  using EndHandler = std::function<MaybeFailure(XmlName)>;
  using TextHandler = std::function<void(std::string_view)>;

  StartHandler onStart = [](XmlName, const char**) { return MaybeFailure(); };
  EndHandler onEnd = [](XmlName) { return MaybeFailure(); };
  TextHandler onText = [](std::string_view) {};

  MaybeFailure Run(std::string_view xml);
  // The same for a text that comes in pieces: `next` gives each in turn, then an empty one.
  using NextPiece = std::function<Outcome<std::string_view>()>;
  MaybeFailure Run(const NextPiece& next);

  // The place and length of the markup of the current event; the length is 0 for the end of an
  // element that closes itself.
  std::uint32_t At() const;
  std::uint32_t Length() const;
  // The markup of the current event.
  std::string_view Tag() const;

 private:
  static XmlParse& Of(void* data) { return *static_cast<XmlParse*>(data); }
  void Stop(Failure failure);
  static void Started(void* data, const char* name, const char** attributes);
  static void Ended(void* data, const char* name);
  static void Characters(void* data, const char* text, int length);
  static void Doctype(void* data, const char*, const char*, const char*, int);

  XML_ParserStruct* parser_ = nullptr;
  MaybeFailure failure_;
};

}  // namespace meresszim::datafile
